#pragma once

#include "ControlPanelModel.h"
#include "MenuBarPanelModel.h"

#include <QObject>
#include <QString>

#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;

namespace tavlin {

// The QML side of the application, made on first use so that a launch at login with no
// window opened loads no QML at all: the engine, the models the views bind to, and the windows,
// each loaded the first time it is asked for and kept for the run.
class ViewHost final : public QObject {
    Q_OBJECT
    // Read by the main window: said once where the desktop shows no tray.
    Q_PROPERTY(QString noTrayNotice READ noTrayNotice NOTIFY noTrayNoticeChanged)

public:
    ViewHost(SessionController& engine, Preferences& preferences, ControlPanelModel::Actions panelActions,
             MenuBarPanelModel::Actions rowActions, QObject* parent = nullptr);
    ~ViewHost() override;

    bool loaded() const { return qml_ != nullptr; }
    // The one QML engine, made now if need be; the settings window is built in it too.
    QQmlEngine* engine();
    QQuickWindow* mainWindow();
    QQuickWindow* panelWindow();
    MenuBarPanelModel* rows();

    QString noTrayNotice() const;
    void setTrayMissing(bool missing);

signals:
    void noTrayNoticeChanged();

private:
    QQmlApplicationEngine& qml();
    QQuickWindow* load(const QString& file);

    SessionController& engine_;
    Preferences& preferences_;
    ControlPanelModel::Actions panelActions_;
    MenuBarPanelModel::Actions rowActions_;
    std::unique_ptr<ControlPanelModel> panel_;
    std::unique_ptr<MenuBarPanelModel> rows_;
    std::unique_ptr<QQmlApplicationEngine> qml_;
    QQuickWindow* mainWindow_ = nullptr;
    QQuickWindow* panelWindow_ = nullptr;
    bool trayMissing_ = false;
};

} // namespace tavlin
