/*
 * Joins the process-wide settings window to the application's services.
 * SettingsWindowController::shared() makes the controller on its first call and hands it
 * makeWindow, which runs only when the window is first shown and takes the engine and the relaunch
 * function from configuration(). So configure() has to be called before that first show, as
 * AppDelegate::showSettings does.
 */
#include "SettingsWindowShared.h"

#include "AboutPaneModel.h"
#include "BatteryPaneModel.h"
#include "GeneralPaneModel.h"
#include "PermissionsPaneModel.h"
#include "SettingsWindowView.h"
#include "ReducedMotion.h"
#include "SessionPaneModel.h"
#include "SettingsWindowController.h"

#include "Preferences.h"
#include "SessionController.h"
#include "Shared.h"
#include "Translations.h"
#include "support/QtClock.h"

#include <QDBusConnection>
#include <QDesktopServices>

namespace tavlin {

namespace {

struct Configuration {
    QQmlEngine* engine = nullptr;
    std::function<void(InterfaceLanguage::SessionToResume)> relaunch;
};

Configuration& configuration()
{
    static Configuration c;
    return c;
}

// Builds the window and the models of its panes; all of them live as long as the controller.
std::unique_ptr<SettingsSurface> makeWindow(SettingsWindowController& controller)
{
    Configuration& c = configuration();
    // An engine made here is a child of the controller and is kept in the configuration, so a
    // later call would find it instead of making another.
    if (!c.engine)
        c.engine = new QQmlEngine(&controller);
    Preferences& preferences = Preferences::shared();
    SessionController& engine = SessionController::shared();
    ServiceManager& service = Shared::serviceManager();

    auto* general = new GeneralPaneModel({&preferences, &Shared::loginItem(), &Shared::notifier(), &engine,
                                          &Shared::interfaceLanguage(), c.relaunch},
                                         &controller);
    auto* session = new SessionPaneModel(preferences, &controller);
    auto* battery = new BatteryPaneModel(preferences, engine, &controller);
    PermissionsPaneModel::Dependencies p;
    p.service = &service;
    p.disableService = [&service] { return service.disable(); };
    p.admin = &Shared::adminScript();
    p.loginItem = &Shared::loginItem();
    p.notifier = &Shared::notifier();
    p.engine = &engine;
    p.clock = &QtClock::shared();
    auto* permissions = new PermissionsPaneModel(std::move(p), &controller);
    // Settled once, when the window is built: "uk" stays "uk", and any other interface language,
    // such as "de", gives "en".
    const QString siteLanguage = Translations::current() == QLatin1String("uk") ? QStringLiteral("uk") : QStringLiteral("en");
    auto* about = new AboutPaneModel(Shared::appUpdater(), preferences, AboutPaneModel::built(), siteLanguage,
                                     [](const QUrl& url) { QDesktopServices::openUrl(url); }, &controller);

    return makeSettingsWindow(*c.engine, {&controller, &preferences, &Shared::appUpdater(), general, session,
                                          battery, permissions, about},
                              &controller);
}

} // namespace

void SettingsWindowShared::configure(QQmlEngine* engine, std::function<void(InterfaceLanguage::SessionToResume)> relaunch)
{
    // Replaces both values together; a window that is already built stays in the engine it was
    // built in.
    configuration() = {engine, std::move(relaunch)};
}

SettingsWindowController& SettingsWindowController::shared()
{
    // The initialiser runs on the first call only. A static pointer is not deleted at exit, so the
    // controller and its children are not torn down by static destruction after the application
    // object has gone.
    static SettingsWindowController* controller = [] {
        auto* motion = new ReducedMotion(QDBusConnection::sessionBus());
        // Started before any window exists because the answers come later; until one arrives,
        // reduced() is false and height changes are animated.
        motion->start();
        Dependencies d;
        d.makeWindow = makeWindow;
        d.clock = &QtClock::shared();
        // Asked again at each change of height, so a desktop setting changed during the run counts
        // from the next one.
        d.reduceMotion = [motion] { return motion->reduced(); };
        d.becameActive = [] {
            Shared::serviceManager().refresh();
            Shared::loginItem().refresh();
            Shared::notifier().refresh();
        };
        auto* made = new SettingsWindowController(std::move(d));
        // Only now is there a controller to own it. The reduceMotion function holds the bare
        // pointer, so the object must live as long as the controller does.
        motion->setParent(made);
        return made;
    }();
    return *controller;
}

} // namespace tavlin
