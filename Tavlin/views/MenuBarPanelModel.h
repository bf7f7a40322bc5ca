#pragma once

#include "SessionController.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tavlin {

// The rows under the control panel in the tray's panel: what each says and whether it shows,
// and the action each runs. The view binds to it and calls back; it decides nothing itself.
class MenuBarPanelModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool updateRowShown READ updateRowShown NOTIFY changed)
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY changed)
    Q_PROPERTY(bool updateBadge READ updateBadge NOTIFY changed)
    Q_PROPERTY(QString quitTitle READ quitTitle NOTIFY changed)

public:
    struct Actions {
        std::function<void()> openWindow;
        std::function<void()> openSettings;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
        std::function<bool()> updatesSupported;
        std::function<bool()> updateWaiting;
    };

    MenuBarPanelModel(SessionController& engine, Actions actions, QObject* parent = nullptr);

    QString windowTitle() const;
    // The tray menu's row that opens this panel.
    QString panelTitle() const;
    QString settingsTitle() const;
    bool updateRowShown() const;
    QString updateTitle() const;
    bool updateBadge() const;
    QString quitTitle() const;

    Q_INVOKABLE void openWindow();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void quit();

signals:
    void changed();
    // A row ran its action: the panel closes.
    void rowChosen();

private:
    void run(const std::function<void()>& action);

    SessionController& engine_;
    Actions actions_;
};

} // namespace tavlin
