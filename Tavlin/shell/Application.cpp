#include "Application.h"
#include "ApplicationBus.h"

#include "ControlPanelModel.h"
#include "OtherHolders.h"
#include "cli/SessionService.h"
#include "support/QtClock.h"
#include "Shared.h"
#include "TrayIcon.h"

#include "Preferences.h"
#include "SessionController.h"
#include "Translations.h"
#include "support/Await.h"
#include "support/BuildInfo.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavlin {

namespace {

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

QString Application::launchLanguage()
{
    InterfaceLanguage& language = Shared::interfaceLanguage();
    if (const auto chosen = language.overrideAtLaunch())
        return *chosen;
    return InterfaceLanguage::match(QLocale::system().uiLanguages(), language.codes()).value_or(QStringLiteral("en"));
}

int Application::run(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavlin"));
    app.setDesktopFileName(BuildInfo::current().clientID);
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = app.arguments();

    // One Tavlin per user session: a second launch hands over to the running one and ends. One
    // started at login with Tavlin already running has nothing to show.
    ApplicationBus instance(QDBusConnection::sessionBus(), BuildInfo::current().clientID);
    // The command line's session object, there before the name is (it reaches the engine on
    // its first call only). "--no-window": started by the command line, which shows nothing.
    const bool noWindow = arguments.contains(QStringLiteral("--no-window"));
    SessionService sessionObject(instance.connection(), instance.path() + QStringLiteral("/Session"),
                           {[]() -> SessionController& { return SessionController::shared(); },
                            []() -> Preferences& { return Preferences::shared(); },
                            []() -> SleepHolders& { return Shared::sleepHolders(); },
                            [] { return QtClock::shared().now(); }});
    if (instance.claim() == ApplicationBus::Claim::taken) {
        if (LoginItem::launchedAtLogin(arguments) || noWindow)
            return 0;
        return ApplicationBus::activate(instance.connection(), instance.clientID()) ? 0 : 1;
    }
    Translations::install(launchLanguage());

    Preferences& preferences = Preferences::shared();
    SessionController& engine = SessionController::shared();
    Shared::notifier().setUp();
    Shared::appUpdater().start();

    // Until the settings window exists, its Permissions and Battery actions do what they lead to:
    // enabling the service, and showing the window.
    ControlPanelModel panel(engine, preferences,
                            {[&engine] { detach(engine.enableService()); }, [] {}});
    OtherHolders others(engine, Shared::sleepHolders(), [&panel](QStringList names) { panel.setOtherHolders(std::move(names)); });
    QQmlApplicationEngine views;
    views.rootContext()->setContextProperty(QStringLiteral("engine"), &engine);
    views.rootContext()->setContextProperty(QStringLiteral("panel"), &panel);
    views.rootContext()->setContextProperty(QStringLiteral("preferences"), &preferences);
    views.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavlin/Views/MainWindow.qml")));
    auto* window = views.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(views.rootObjects().first());

    const auto showWindow = [window] {
        if (window) {
            window->show();
            window->raise();
            window->requestActivate();
        }
    };
    TrayIcon tray(engine, preferences, Shared::appUpdater(), Shared::interfaceLanguage().overrideAtLaunch(), showWindow);
    tray.show();

    QObject::connect(&tray, &TrayIcon::languageChosen, &app, [&engine, &tray](std::optional<QString> code) {
        Shared::interfaceLanguage().setOverride(code);
        if (code == Shared::interfaceLanguage().overrideAtLaunch())
            return;
        InterfaceLanguage::SessionToResume resume;
        if (const auto& session = engine.session())
            resume = session->history.endsAt;
        const Installation& installation = Installation::current();
        const QString executable = installation.installed()
            ? installation.prefix + QStringLiteral("/bin/tavlin")
            : installation.executable;
        InterfaceLanguage::relaunch(executable, resume, [&tray] { emit tray.quitRequested(); });
    });

    if (arguments.contains(QStringLiteral("--language-relaunch"))) {
        // The settings window is where a relaunch lands; until it exists, the main window.
        if (window)
            window->show();
        const auto resume = InterfaceLanguage::sessionToResume(arguments);
        if (resume && !*resume)
            engine.start(std::optional<Date>());
        else if (resume && **resume > engine.now())
            engine.start(**resume);
    } else {
        if (!LoginItem::launchedAtLogin(arguments) && !noWindow && window)
            window->show();
        // Started for the command line, which says itself what to start.
        if (preferences.startOnLaunch() && !noWindow)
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

    // Opened again (a second launch, the desktop's launcher): the main window, unless a window
    // is already up.
    instance.setActivate([showWindow] {
        for (QWindow* shown : QGuiApplication::topLevelWindows()) {
            if (shown->isVisible() && (shown->type() == Qt::Window || shown->type() == Qt::Dialog))
                return;
        }
        showWindow();
    });
    instance.addAction(QStringLiteral("window"), [showWindow](const QVariantList&) { showWindow(); });
    instance.addAction(QStringLiteral("quit"), [&tray](const QVariantList&) { emit tray.quitRequested(); });
    return app.exec();
}

} // namespace tavlin
