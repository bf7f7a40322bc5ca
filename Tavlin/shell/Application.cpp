#include "Application.h"

#include "ControlPanelModel.h"
#include "MainWindowController.h"
#include "SettingsWindowController.h"
#include "SettingsWindowShared.h"
#include "Views.h"
#include "Shared.h"
#include "TrayIcon.h"

#include "Preferences.h"
#include "SessionController.h"
#include "Translations.h"
#include "support/Await.h"
#include "support/BuildInfo.h"

#include <QApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavlin {

namespace {

// The language this run speaks: the user's choice for Tavlin, else the desktop's, else English.
QString launchLanguage()
{
    InterfaceLanguage& language = Shared::interfaceLanguage();
    if (const auto chosen = language.overrideAtLaunch())
        return *chosen;
    return InterfaceLanguage::match(QLocale::system().uiLanguages(), language.codes()).value_or(QStringLiteral("en"));
}

// SIGTERM (a logout, a shutdown) and SIGINT take the same road as the Quit item, so that the
// session ends and sleep is given back in order. The handler only writes to a pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void routeSignals(TrayIcon& tray)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &tray);
    QObject::connect(notifier, &QSocketNotifier::activated, &tray, [&tray] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        emit tray.quitRequested();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QCoro::Task<> stopThenQuit(SessionController& engine, QApplication& app)
{
    if (engine.isActive())
        co_await engine.stop(StopReason::manual);
    app.quit();
}

} // namespace

int Application::run(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavlin"));
    app.setDesktopFileName(BuildInfo::current().clientID);
    app.setQuitOnLastWindowClosed(false);
    Views::applyLooks();
    Translations::install(launchLanguage());

    Preferences& preferences = Preferences::shared();
    SessionController& engine = SessionController::shared();
    Shared::notifier().setUp();
    Shared::appUpdater().start();

    // The panel and the main window. The settings window answers panel.settingsRequested (a tab)
    // and mainWindow.settingsRequested (no tab).
    ControlPanelModel panel(engine, preferences);
    QQmlEngine views;
    MainWindowController mainWindow(views, panel, preferences.store());
    QObject::connect(&panel, &ControlPanelModel::settingsRequested, &app, [](const QString& tab) {
        SettingsWindowController::shared().show(settingsTab(tab));
    });
    QObject::connect(&mainWindow, &MainWindowController::settingsRequested, &app,
                     [] { SettingsWindowController::shared().show(); });
    // Where the service is switched on, on Linux.
    Shared::serviceManager().setApprovalSettingsOpener(
        [] { SettingsWindowController::shared().show(SettingsTab::permissions); });

    TrayIcon tray(engine, preferences, Shared::appUpdater(), Shared::interfaceLanguage().overrideAtLaunch(),
                  [&mainWindow] { mainWindow.show(); });
    tray.show();

    const auto relaunch = [&tray](const InterfaceLanguage::SessionToResume& resume) {
        const Installation& installation = Installation::current();
        const QString executable = installation.installed()
            ? installation.prefix + QStringLiteral("/bin/tavlin")
            : installation.executable;
        InterfaceLanguage::relaunch(executable, resume, [&tray] { emit tray.quitRequested(); });
    };
    SettingsWindowShared::configure(&views, relaunch);
    QObject::connect(&tray, &TrayIcon::languageChosen, &app, [&engine, relaunch](std::optional<QString> code) {
        Shared::interfaceLanguage().setOverride(code);
        if (code == Shared::interfaceLanguage().overrideAtLaunch())
            return;
        InterfaceLanguage::SessionToResume resume;
        if (const auto& session = engine.session())
            resume = session->history.endsAt;
        relaunch(resume);
    });
    // The taskbar entry changed: bring the settings window, where that was done, back to the front.
    QObject::connect(&preferences, &Preferences::showInDockChanged, &app, [] {
        QTimer::singleShot(0, [] {
            if (SettingsWindowController::shared().visible())
                SettingsWindowController::shared().show();
        });
    });

    const QStringList arguments = app.arguments();
    if (arguments.contains(QStringLiteral("--language-relaunch"))) {
        SettingsWindowController::shared().show(SettingsTab::general);
        const auto resume = InterfaceLanguage::sessionToResume(arguments);
        if (resume && !*resume)
            engine.start(std::optional<Date>());
        else if (resume && **resume > engine.now())
            engine.start(**resume);
    } else {
        if (!LoginItem::launchedAtLogin(arguments))
            mainWindow.show();
        if (preferences.startOnLaunch())
            engine.start();
    }

    // Quitting gives sleep back first, for at most 6 seconds; the daemon covers the rest.
    QObject::connect(&tray, &TrayIcon::quitRequested, &app, [&engine, &app] {
        if (!engine.isActive() && !engine.busy()) {
            app.quit();
            return;
        }
        QTimer::singleShot(6000, &app, &QApplication::quit);
        stopThenQuit(engine, app);
    });
    routeSignals(tray);
    return app.exec();
}

} // namespace tavlin
