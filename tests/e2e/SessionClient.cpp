// The application side of the end-to-end tests: a session engine over the real power client,
// run as the console user. Commands on standard input ("start", "stop", "off", "on"); what
// happens is printed one line at a time.

#include "../app/EngineFakes.h"
#include "ScaledClock.h"

#include "power/PowerClient.h"
#include "power/PowerSource.h"
#include "Preferences.h"
#include "SessionController.h"
#include "ipc/SystemPower.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// endl flushes each line at once; on a pipe it would otherwise sit in the buffer while the test
// waits for it.
void say(const std::string& line)
{
    std::cout << line << std::endl;
}

class PrintingNotifier final : public Notifications {
public:
    void post(const QString& title, const QString& body) override
    {
        say("notified " + title.toStdString() + ": " + body.toStdString());
    }
};

// Called without being awaited: a QCoro task starts at once and runs on after its handle is
// dropped. The reference must therefore outlive the stop, which holds for main's engine while the
// event loop runs.
QCoro::Task<> stopAndSay(SessionController& engine)
{
    co_await engine.stop(StopReason::manual);
    say("stopped");
}

QCoro::Task<> askAndSay(PowerClient& client, bool off)
{
    const bool ok = co_await client.setSleepDisabled(off);
    say(std::string(off ? "off " : "on ") + (ok ? "1" : "0"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString socket = QString::fromLocal8Bit(argv[1]);
    const std::string root = argv[2];
    const std::string mode = argv[3];

    ScaledClock clock(10.0);
    QTemporaryDir settings;
    Preferences preferences(settings.filePath("tavlin.conf"));
    // Both are needed for the lid tests: the first lets a session take hold of the lid, the second
    // lets the report be posted.
    preferences.setClosedLid(true);
    preferences.setNotifyLidReport(true);
    FakeService service; // registration is not the subject here
    FakeAdmin admin;
    PrintingNotifier notifier;

    auto client = std::make_unique<PowerClient>(socket, clock);
    // Taken before the client moves into the engine; the object stays where it is, so "off" and
    // "on" can use this pointer in either mode.
    PowerClient* power = client.get();
    std::unique_ptr<SessionController> engine;
    bool wasApplied = false;
    if (mode == "session") {
        SessionController::Dependencies d{&preferences, &service, &admin, &notifier, &clock};
        fillWithStandIns(d, std::make_unique<PowerSource>(root),
                         [power = SystemPower(root)] { return power.sleepDisabled(); });
        // Assigned after fillWithStandIns(), so that the real client is the one that stays.
        d.power = std::move(client); // the real link to the daemon
        engine = std::make_unique<SessionController>(std::move(d));
        // The signal also comes for other changes, so a line is printed only when `lidApplied`
        // flips.
        QObject::connect(engine.get(), &SessionController::changed, [&] {
            const bool applied = engine->session() && engine->session()->lidApplied;
            if (applied != wasApplied) {
                wasApplied = applied;
                say(applied ? "applied" : "released");
            }
        });
    } else {
        // In this mode `engine` stays null, so "start" and "stop" belong to session mode only.
        power->setOnInterrupted([] { say("interrupted"); });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        // End of input, as when the test closes the pipe, ends the program.
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (line == "start") {
            engine->start(std::optional<Date>{});
        } else if (line == "stop") {
            stopAndSay(*engine);
        } else if (line == "off" || line == "on") {
            askAndSay(*power, line == "off");
        }
    });
    // Printed once the input is being watched, so a test that waits for it can send commands.
    say("ready");
    return app.exec();
}
