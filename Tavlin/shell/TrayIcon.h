#pragma once

#include "Preferences.h"
#include "SessionController.h"
#include "updates/AppUpdater.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

namespace tavlin {

// The tray icon: the paw in the colour of the session state, the remaining time in its tooltip,
// a click to open the window, and a menu with the session toggle and quit.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    TrayIcon(SessionController& engine, Preferences& preferences, AppUpdater& updater,
             std::optional<QString> language, std::function<void()> openWindow, QObject* parent = nullptr);

    void show() { tray_.show(); }

signals:
    void quitRequested();
    // The user picked an interface language: absent means the desktop's own.
    void languageChosen(std::optional<QString> code);

private:
    void update();

    SessionController& engine_;
    Preferences& preferences_;
    AppUpdater& updater_;
    std::function<void()> openWindow_;
    QSystemTrayIcon tray_;
    QMenu menu_;
    QAction* toggle_ = nullptr;
    QAction* update_ = nullptr;
    int shownState_ = -1;
};

} // namespace tavlin
