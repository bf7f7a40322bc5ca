#pragma once

#include "ApplicationBus.h"
#include "MenuBarPanel.h"
#include "QuitFlow.h"
#include "ShellKeys.h"
#include "TaskbarEntry.h"
#include "TrayItem.h"
#include "ViewHost.h"

#include "SettingsTab.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavlin {

class AppUpdater;

// The application's life from launch to quit: the launch sequence, the tray item and its
// panel, the windows on demand, the taskbar entry from the settings, the reopen of a second
// launch, and every road of quitting.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    AppDelegate(ApplicationBus& instance, QStringList arguments, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The language this run speaks: the user's choice for Tavlin, else the desktop's, else English.
    static QString launchLanguage();

    // What happens before the first window or service: the language and the taskbar entry.
    void willFinishLaunching();
    void didFinishLaunching();

    void reopen();
    void showMainWindow();
    // Absent: the tab the settings window showed last.
    void showSettings(std::optional<SettingsTab> tab = std::nullopt);
    void checkForUpdates();
    void requestQuit() { quit_->request(); }
    QuitFlow& quitFlow() { return *quit_; }

private:
    void observeTaskbarEntry();

    ApplicationBus& instance_;
    QStringList arguments_;
    SessionController& engine_;
    Preferences& preferences_;
    AppUpdater& updater_;
    std::unique_ptr<TaskbarEntry> taskbar_;
    std::unique_ptr<QuitFlow> quit_;
    std::unique_ptr<ViewHost> views_;
    std::unique_ptr<TrayItem> tray_;
    std::unique_ptr<MenuBarPanel> panel_;
    std::unique_ptr<ShellKeys> keys_;
    bool lastShowInDock_ = true;
    bool settingsConfigured_ = false;
};

} // namespace tavlin
