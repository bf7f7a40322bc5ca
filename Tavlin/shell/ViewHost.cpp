#include "ViewHost.h"

#include "OtherHolders.h"
#include "Shared.h"

#include "SettingsWindowController.h"
#include "Translations.h"
#include "Views.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>

namespace tavlin {

ViewHost::ViewHost(SessionController& engine, Preferences& preferences, ControlPanelModel::Actions panelActions,
                   MenuBarPanelModel::Actions rowActions, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences), panelActions_(std::move(panelActions)),
      rowActions_(std::move(rowActions))
{
}

ViewHost::~ViewHost() = default;

MenuBarPanelModel* ViewHost::rows()
{
    if (!rows_)
        rows_ = std::make_unique<MenuBarPanelModel>(engine_, rowActions_);
    return rows_.get();
}

QQmlApplicationEngine& ViewHost::qml()
{
    if (!qml_) {
        // The windows' icon is the application's own, as the desktop entry names it.
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Tavlin/Settings/tavlin.svg")));
        panel_ = std::make_unique<ControlPanelModel>(engine_, preferences_, panelActions_);
        new OtherHolders(engine_, Shared::sleepHolders(),
                         [panel = panel_.get()](QStringList names) { panel->setOtherHolders(std::move(names)); }, panel_.get());
        qml_ = std::make_unique<QQmlApplicationEngine>();
        Views::prepare(*qml_);
        QQmlContext* context = qml_->rootContext();
        context->setContextProperty(QStringLiteral("engine"), &engine_);
        context->setContextProperty(QStringLiteral("panel"), panel_.get());
        context->setContextProperty(QStringLiteral("preferences"), &preferences_);
        context->setContextProperty(QStringLiteral("menuPanel"), rows());
        context->setContextProperty(QStringLiteral("shell"), this);
        context->setContextProperty(QStringLiteral("settingsWindow"), &SettingsWindowController::shared());
    }
    return *qml_;
}

QQmlEngine* ViewHost::engine()
{
    return &qml();
}

QQuickWindow* ViewHost::load(const QString& file)
{
    QQmlApplicationEngine& views = qml();
    const int before = views.rootObjects().size();
    views.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavlin/Views/") + file));
    const QList<QObject*> roots = views.rootObjects();
    return roots.size() > before ? qobject_cast<QQuickWindow*>(roots.last()) : nullptr;
}

QQuickWindow* ViewHost::mainWindow()
{
    if (!mainWindow_)
        mainWindow_ = load(QStringLiteral("MainWindow.qml"));
    return mainWindow_;
}

QQuickWindow* ViewHost::panelWindow()
{
    if (!panelWindow_)
        panelWindow_ = load(QStringLiteral("MenuBarPanel.qml"));
    return panelWindow_;
}

QString ViewHost::noTrayNotice() const
{
    return trayMissing_ ? localized("Ця стільниця не показує значків у треї. Щоб повернутися до Tavlin, "
                                    "запустіть його знову.")
                        : QString();
}

void ViewHost::setTrayMissing(bool missing)
{
    if (trayMissing_ == missing)
        return;
    trayMissing_ = missing;
    emit noTrayNoticeChanged();
}

} // namespace tavlin
