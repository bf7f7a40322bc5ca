/*
 * Builds the QML engine, the view models and the windows on demand, and tells the panel model when
 * a window shows. Asking for a window pulls in what it needs: the engine through qml(), the shared
 * model through panel() and, for the panel window, the menu rows. Visibility runs back the same
 * way: willShow() marks the model shown ahead of time, and each window's visibleChanged makes
 * followShown() work it out again from both windows.
 */
#include "ViewHost.h"

#include "MainWindowController.h"
#include "OtherHolders.h"
#include "Shared.h"
#include "SettingsWindowController.h"
#include "Translations.h"
#include "Views.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace tavlin {

ViewHost::ViewHost(SessionController& engine, Preferences& preferences, MenuBarPanelModel::Actions rowActions,
                   QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences), rowActions_(std::move(rowActions))
{
}

// The engine goes last: the windows made in it go first.
ViewHost::~ViewHost()
{
    // The windows hide as they go: there is nothing left to follow.
    if (panelWindow_)
        disconnect(panelWindow_, nullptr, this, nullptr);
    if (mainWindow_ && mainWindow_->window())
        disconnect(mainWindow_->window(), nullptr, this, nullptr);
    // Both windows must go while the engine and the models they are bound to still live; those are
    // members destroyed after this body.
    panelRoot_.reset();
    panelWindow_ = nullptr;
    mainWindow_.reset();
}

// Touches no QML, so a caller that wants only the rows leaves loaded() false.
MenuBarPanelModel* ViewHost::rows()
{
    if (!rows_)
        rows_ = std::make_unique<MenuBarPanelModel>(engine_, rowActions_);
    return rows_.get();
}

QQmlEngine& ViewHost::qml()
{
    if (!qml_) {
        // Before the first window: the style, the desktop's dark or light choice, and the
        // windows' icon, the application's own as the desktop entry names it.
        Views::applyLooks();
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Tavlin/Views/tavlin.svg")));
        qml_ = std::make_unique<QQmlEngine>();
        Views::prepare(*qml_);
        // Set before any component is created, so that the views find these names when their
        // bindings first run.
        QQmlContext* context = qml_->rootContext();
        context->setContextProperty(QStringLiteral("shell"), this);
        context->setContextProperty(QStringLiteral("settingsWindow"), &SettingsWindowController::shared());
    }
    return *qml_;
}

QQmlEngine* ViewHost::engine()
{
    return &qml();
}

ControlPanelModel& ViewHost::panel()
{
    if (!panel_) {
        panel_ = std::make_unique<ControlPanelModel>(engine_, preferences_);
        connect(panel_.get(), &ControlPanelModel::settingsRequested, this, &ViewHost::settingsRequested);
        // The callback holds a plain pointer to the model, so it must not run once panel_ is gone.
        new OtherHolders(engine_, Shared::sleepHolders(),
                         [panel = panel_.get()](QStringList names) { panel->setOtherHolders(std::move(names)); }, panel_.get());
    }
    return *panel_;
}

MainWindowController* ViewHost::mainWindow()
{
    if (!mainWindow_) {
        mainWindow_ = std::make_unique<MainWindowController>(qml(), panel(), preferences_.store());
        connect(mainWindow_.get(), &MainWindowController::settingsRequested, this, [this] { emit settingsRequested({}); });
        if (QQuickWindow* window = mainWindow_->window())
            connect(window, &QWindow::visibleChanged, this, &ViewHost::followShown);
    }
    return mainWindow_.get();
}

QQuickWindow* ViewHost::panelWindow()
{
    if (!panelRoot_) {
        QQmlComponent component(&qml(), QUrl(QStringLiteral("qrc:/qt/qml/Tavlin/Views/MenuBarPanel.qml")));
        // The models are passed as initial properties so that they are in place before the
        // bindings are evaluated. If creation fails, panelRoot_ stays empty, null is returned and
        // the next call tries again.
        panelRoot_.reset(component.createWithInitialProperties({
            {QStringLiteral("controlPanel"), QVariant::fromValue(&panel())},
            {QStringLiteral("menuPanel"), QVariant::fromValue(rows())},
        }));
        // The same object seen as a window: panelRoot_ owns it, and panelWindow_ must be cleared
        // with it.
        panelWindow_ = qobject_cast<QQuickWindow*>(panelRoot_.get());
        Views::follow(panelWindow_);
        if (panelWindow_)
            connect(panelWindow_, &QWindow::visibleChanged, this, &ViewHost::followShown);
    }
    return panelWindow_;
}

// Sets the flag directly, because followShown() would still find the windows hidden at this point.
void ViewHost::willShow()
{
    panel().setShown(true);
}

void ViewHost::followShown()
{
    // Looks at both windows, whichever sent the signal: hiding the panel while the main window is
    // open keeps the model shown.
    const bool mainShows = mainWindow_ && mainWindow_->window() && mainWindow_->window()->isVisible();
    const bool panelShows = panelWindow_ && panelWindow_->isVisible();
    panel().setShown(mainShows || panelShows);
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
