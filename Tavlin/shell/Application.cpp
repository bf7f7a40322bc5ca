#include "Application.h"

#include "AppDelegate.h"
#include "ApplicationBus.h"
#include "PlatformChoice.h"

#include "Shared.h"
#include "cli/SessionService.h"
#include "desktop/LoginItem.h"
#include "support/BuildInfo.h"
#include "support/QtClock.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <csignal>
#include <sys/prctl.h>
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

void routeSignals(AppDelegate& delegate)
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &delegate);
    QObject::connect(notifier, &QSocketNotifier::activated, &delegate, [&delegate] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        delegate.requestQuit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

AppDelegate* running = nullptr;

} // namespace

int Application::run(int argc, char** argv)
{
    // At rest the 2-second tick is the one regular wake-up: let the kernel fold it into other
    // wake-ups of the system by up to 50 ms, which no timing of ours notices (the 6-second quit
    // cap, the 5-second time-out and the pauses keep their meaning to within that).
    ::prctl(PR_SET_TIMERSLACK, 50'000'000UL);

    // Tavlin's few small windows are drawn by Qt Quick's software renderer: a GPU driver stack
    // costs about 90 MiB of resident memory for what a few kilobytes of pixels show. A backend
    // the user names in the environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") && qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const PlatformChoice choice{qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
                                [&] {
                                    QStringList list;
                                    for (int i = 1; i < argc; ++i)
                                        list << QString::fromLocal8Bit(argv[i]);
                                    return list;
                                }()};
    const QByteArray platform = choice.platform();
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    // What Tavlin starts (a browser, its own relaunch) makes its own choice.
    if (!platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    app.setApplicationName(QStringLiteral("Tavlin"));
    app.setDesktopFileName(BuildInfo::current().clientID);
    // Closing the last window leaves Tavlin in the tray; only a quit ends it.
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = app.arguments();

    // One Tavlin per user session: a second launch hands over to the running one and ends. One
    // started at login with Tavlin already running has nothing to show.
    ApplicationBus instance(QDBusConnection::sessionBus(), BuildInfo::current().clientID);
    // The command line's session object, there before the name is (it reaches the engine on
    // its first call only). "--no-window": started by the command line, which shows nothing.
    SessionService sessionObject(instance.connection(), instance.path() + QStringLiteral("/Session"),
                                 {[]() -> SessionController& { return SessionController::shared(); },
                                  []() -> Preferences& { return Preferences::shared(); },
                                  []() -> SleepHolders& { return Shared::sleepHolders(); },
                                  []() -> Clock& { return QtClock::shared(); }});
    if (instance.claim() == ApplicationBus::Claim::taken) {
        if (LoginItem::launchedAtLogin(arguments) || arguments.contains(QStringLiteral("--no-window"))
            || arguments.contains(QStringLiteral("--gapplication-service")))
            return 0;
        return ApplicationBus::activate(instance.connection(), instance.clientID()) ? 0 : 1;
    }

    // The desktop entry's actions, for launchers and `gapplication action app.tavlin start`:
    // what `tavlin --start` and `--stop` do, waits included, with an optional length ("1h").
    instance.addAction(QStringLiteral("start"), [&sessionObject](const QVariantList& parameters) {
        sessionObject.startFromLauncher(parameters.value(0).toString());
    });
    instance.addAction(QStringLiteral("stop"), [&sessionObject](const QVariantList&) { sessionObject.stopFromLauncher(); });

    AppDelegate delegate(instance, arguments);
    running = &delegate;
    delegate.willFinishLaunching();
    delegate.didFinishLaunching();
    routeSignals(delegate);
    const int status = app.exec();
    running = nullptr;
    return status;
}

void Application::requestQuit()
{
    if (running)
        running->requestQuit();
}

} // namespace tavlin
