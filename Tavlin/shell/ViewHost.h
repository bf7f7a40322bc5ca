#pragma once

#include "ControlPanelModel.h"
#include "MenuBarPanelModel.h"

#include <QObject>
#include <QString>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace tavlin {

class MainWindowController;

// The QML side of the application, made on first use so that a launch at login with no
// window opened loads no QML at all: the engine, the models the views bind to, and the windows,
// each loaded the first time it is asked for and kept for the run.
class ViewHost final : public QObject {
    Q_OBJECT
    // Read by the main window: said once where the desktop shows no tray.
    Q_PROPERTY(QString noTrayNotice READ noTrayNotice NOTIFY noTrayNoticeChanged)

public:
    ViewHost(SessionController& engine, Preferences& preferences, MenuBarPanelModel::Actions rowActions,
             QObject* parent = nullptr);
    ~ViewHost() override;

    bool loaded() const { return qml_ != nullptr; }
    // The one QML engine, made now if need be; the settings window is built in it too.
    QQmlEngine* engine();
    MainWindowController* mainWindow();
    QQuickWindow* panelWindow();
    MenuBarPanelModel* rows();

    QString noTrayNotice() const;
    void setTrayMissing(bool missing);
    // Called before a window shows: its views catch up with what they missed while hidden.
    void willShow();

signals:
    void noTrayNoticeChanged();
    // The settings window, on the tab named by its identifier; empty: the tab it showed last.
    void settingsRequested(const QString& tab);

private:
    QQmlEngine& qml();
    ControlPanelModel& panel();
    void followShown(); // the views follow the engine while one of the windows shows

    SessionController& engine_;
    Preferences& preferences_;
    MenuBarPanelModel::Actions rowActions_;
    std::unique_ptr<MenuBarPanelModel> rows_;
    std::unique_ptr<QQmlEngine> qml_;
    std::unique_ptr<ControlPanelModel> panel_;
    std::unique_ptr<MainWindowController> mainWindow_;
    std::unique_ptr<QObject> panelRoot_;
    QQuickWindow* panelWindow_ = nullptr;
    bool trayMissing_ = false;
};

} // namespace tavlin
