// The command line as scripts use it: `tavlin --start/--stop/--status/--while` as processes
// against the real running Tavlin on a desktop of its own.

#include "Desktop.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

using namespace tavlin::testing;

namespace {

// The bus name of the running Tavlin; the tests take its presence as the sign that the program is
// up.
const QString clientID = QStringLiteral("app.tavlin");
const QString program = QStringLiteral(TAVLIN_EXECUTABLE);

// The result of one finished client. A status of -1 means that it did not end within 30 s, and -2
// that a signal or crash ended it. Real exit codes run from 0 to 255, so neither can pass for one.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(desktop.ready());
        // logind stands in on the system bus, so that the session's idle lock can be taken.
        ASSERT_TRUE(desktop.buses().startService({QStringLiteral("/usr/bin/python3"), QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                  QStringLiteral("--template"),
                                                  QStringLiteral("logind")},
                                                 QStringLiteral("org.freedesktop.login1"), true));
    }

    // The running Tavlin, as the command line itself starts it.
    void startTavlin(const QString& settings = QStringLiteral("[General]\nsession.closedLid=false\n"))
    {
        // Written before the launch, so the program finds the settings when it starts.
        desktop.writeSettings(settings);
        desktop.launch({QStringLiteral("--no-window")});
        ASSERT_TRUE(eventually([&] { return desktop.nameOwned(clientID); }));
    }

    // The reference stays valid when more clients are spawned: the vector may move its pointers,
    // but the processes stay where they are.
    QProcess& spawn(const QStringList& arguments)
    {
        auto process = std::make_unique<QProcess>();
        // The client gets the environment of the test's desktop, so it talks to the Tavlin running
        // there.
        process->setProcessEnvironment(desktop.environment());
        process->setWorkingDirectory(desktop.home());
        process->start(program, arguments);
        process->waitForStarted(5000);
        clients.push_back(std::move(process));
        return *clients.back();
    }

    static Outcome finish(QProcess& process)
    {
        Outcome outcome;
        // After a timeout the status stays -1 and the process runs on until the fixture's
        // destructor kills it.
        if (process.waitForFinished(30000))
            outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        // Holds what has not been read yet: output that a test took earlier is missing here.
        outcome.out = QString::fromUtf8(process.readAllStandardOutput());
        outcome.err = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    Outcome run(const QStringList& arguments) { return finish(spawn(arguments)); }
    Outcome status() { return run({QStringLiteral("--status")}); }

    QString file(const QString& name) const { return desktop.home() + QLatin1Char('/') + name; }
    // A command that runs until the test creates `name`.
    QStringList waitingFor(const QString& name) const
    {
        // The shell writes its process id to name.pid, which tells the test that the command has
        // started, then looks for `name` every 0.05 s. Once the file exists the loop ends and the
        // shell exits with 0.
        return {QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("echo $$ > '%1.pid'; while [ ! -e '%1' ]; do sleep 0.05; done").arg(file(name))};
    }
    void create(const QString& name) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    Desktop desktop;
    std::vector<std::unique_ptr<QProcess>> clients;

    // Kills clients left over when a test stops early, such as a --while whose file was never
    // created. This runs before the members are destroyed, so the clients go while the desktop
    // still stands.
    ~CommandLine() override
    {
        for (auto& client : clients) {
            if (client->state() != QProcess::NotRunning) {
                client->kill();
                client->waitForFinished(3000);
            }
        }
    }
};

} // namespace

TEST_F(CommandLine, EachVerbAndItsExitStatus)
{
    startTavlin();
    struct Case {
        QStringList arguments;
        int status;
        const char* out; // the start of standard output
    };
    // The rows share one Tavlin, so their order matters: each relies on the session that the rows
    // before it left. Status 1 stands for no session and 2 for arguments that make no sense.
    const Case cases[] = {
        {{"--status"}, 1, "inactive"},
        {{"--start", "15m"}, 0, ""},
        {{"--status"}, 0, "active; ends at "},
        {{"--start", "1h"}, 0, ""}, // a session runs already: it stays as it is
        {{"--stop"}, 0, ""},
        {{"--status"}, 1, "inactive"},
        {{"--start", "unlimited"}, 0, ""},
        {{"--status"}, 0, "active; no end; closed lid: off; display: not held"},
        {{"--stop"}, 0, ""},
        {{"--stop"}, 0, ""}, // nothing to stop is no error
        {{"--start", "17m"}, 2, ""},
        {{"--start", "--stop"}, 2, ""},
        {{"--while"}, 2, ""},
        {{"--help"}, 0, "Usage: tavlin"},
        {{"--version"}, 0, "tavlin "},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(' ').toStdString() << ": " << outcome.err.toStdString();
        // An empty `out` asks for no output at all. startsWith() alone would accept every text
        // there, since each one starts with an empty string.
        EXPECT_TRUE(*c.out ? outcome.out.startsWith(QString::fromUtf8(c.out)) : outcome.out.isEmpty())
            << c.arguments.join(' ').toStdString() << ": " << outcome.out.toStdString();
    }
}

TEST_F(CommandLine, AClosedLidThatCannotBeKeptAwakeHasAStatusOfItsOwnWithThePanelsTexts)
{
    // The closed lid is on by default, and this copy has no service to switch sleep off.
    startTavlin(QString());
    const Outcome started = run({QStringLiteral("--start")});
    EXPECT_EQ(started.status, 4) << "kept awake, the closed lid not covered";
    EXPECT_TRUE(started.err.startsWith(QStringLiteral("The Tavlin service does not respond\nWithout it the computer sleeps")))
        << started.err.toStdString();
    const Outcome line = status();
    EXPECT_EQ(line.status, 4) << "the session runs without the closed lid";
    EXPECT_TRUE(line.out.contains(QStringLiteral("closed lid: pending; display: not held; problem: The Tavlin service does not respond")))
        << line.out.toStdString();
    // --while in the same state: the command runs, and the status says what --start says.
    EXPECT_EQ(run({QStringLiteral("--stop")}).status, 0);
    // echo itself exits with 0, but the result is 4: the uncovered lid takes the place of the
    // command's success. The command's output is passed through unchanged.
    const Outcome held = run({QStringLiteral("--while"), QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo ran")});
    EXPECT_EQ(held.status, 4);
    EXPECT_EQ(held.out, QStringLiteral("ran\n"));
    EXPECT_EQ(held.err, started.err);
}

TEST_F(CommandLine, StartsTavlinWhenItIsNotRunning)
{
    desktop.writeSettings(QStringLiteral("[General]\nsession.closedLid=false\n"));
    // startTavlin() was not called, so this client has to bring the program up itself before it
    // can answer. Having started it, it still reports 1, as no session runs.
    const Outcome first = status();
    EXPECT_EQ(first.status, 1) << first.err.toStdString();
    EXPECT_EQ(first.out, QStringLiteral("inactive\n"));
    ASSERT_TRUE(desktop.nameOwned(clientID));
    EXPECT_TRUE(desktop.visibleWindows(QStringLiteral("^Tavlin$")).isEmpty()) << "started for a script: no window";
    // It runs on its own: end it by its process id.
    QDBusConnection bus = desktop.buses().session(QStringLiteral("desktop"));
    // The program was not launched through `desktop` here, so the bus is asked which process
    // stands behind the name.
    const QDBusReply<uint> pid = bus.interface()->servicePid(clientID);
    ASSERT_TRUE(pid.isValid());
    ::kill(static_cast<pid_t>(pid.value()), SIGKILL);
    // The bus drops a name when its owner's connection closes, which happens even when the process
    // had no chance to clean up.
    EXPECT_TRUE(eventually([&] { return !desktop.nameOwned(clientID); }));
}

TEST_F(CommandLine, WhileGivesTheCommandsStatusAndEndsTheSession)
{
    startTavlin();
    // The command looks at the session while it runs.
    const QString during = QStringLiteral("\"$0\" --status | cut -d';' -f1; ");
    struct Case {
        QString script;
        int status;
    };
    // A command ended by a signal is reported the way a shell does it, as 128 plus the signal's
    // number: for SIGKILL, 128 + 9 = 137.
    const Case cases[] = {
        {during + QStringLiteral("true"), 0},
        {during + QStringLiteral("exit 7"), 7},
        {during + QStringLiteral("kill -9 $$"), 128 + SIGKILL},
    };
    for (const Case& c : cases) {
        // sh -c takes the argument after the script as $0, so the script's "$0" --status runs
        // Tavlin's own program.
        const Outcome outcome = run({QStringLiteral("--while"), QStringLiteral("sh"), QStringLiteral("-c"), c.script, program});
        EXPECT_EQ(outcome.status, c.status) << c.script.toStdString() << ": " << outcome.err.toStdString();
        // cut keeps the text before the first semicolon, so a line such as "active; no end; ..."
        // is reduced to "active".
        EXPECT_EQ(outcome.out, QStringLiteral("active\n")) << c.script.toStdString();
        // The next case needs this as well: it must start a session of its own and not join the
        // one before.
        EXPECT_TRUE(eventually([&] { return status().status == 1; })) << c.script.toStdString();
    }
    const Outcome missing = run({QStringLiteral("--while"), QStringLiteral("no-such-command-here")});
    // 127 is the status a shell gives for a command it cannot find.
    EXPECT_EQ(missing.status, 127);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("no-such-command-here"))) << missing.err.toStdString();
    // A command that could not be started must not leave a session behind.
    EXPECT_TRUE(eventually([&] { return status().status == 1; }));
}

TEST_F(CommandLine, KillingWhileEndsTheSessionAndLeavesTheCommand)
{
    startTavlin();
    QProcess& holder = spawn(QStringList{QStringLiteral("--while")} + waitingFor(QStringLiteral("done")));
    // The pid file exists once the command runs, and by then --while must already hold the
    // session.
    ASSERT_TRUE(eventually([&] { return QFile::exists(file(QStringLiteral("done.pid"))); }));
    ASSERT_EQ(status().status, 0);

    QElapsedTimer gone;
    ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
    gone.start();
    // SIGKILL leaves --while no chance to end the session itself, so the running Tavlin has to
    // notice that its holder is gone.
    ASSERT_TRUE(eventually([&] { return status().status == 1; }, 3000));
    std::cout << "session ended " << gone.elapsed() << " ms after the SIGKILL of tavlin --while\n";

    // The command was not killed with it.
    QFile pidFile(file(QStringLiteral("done.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t command = static_cast<pid_t>(pidFile.readAll().trimmed().toInt());
    // Signal 0 sends nothing; the call merely tells whether the process exists.
    EXPECT_EQ(::kill(command, 0), 0);
    create(QStringLiteral("done"));
    // The command's parent is dead, so another process has to collect it. Until that is done its
    // id still answers, hence the wait.
    EXPECT_TRUE(eventually([&] { return ::kill(command, 0) != 0; }));
}

TEST_F(CommandLine, TwoWhilesShareOneSessionThatEndsWithTheLast)
{
    startTavlin();
    QProcess& first = spawn(QStringList{QStringLiteral("--while")} + waitingFor(QStringLiteral("first")));
    QProcess& second = spawn(QStringList{QStringLiteral("--while")} + waitingFor(QStringLiteral("second")));
    // Both commands must be running before the first is let go. Otherwise the second could start a
    // session of its own and the test would show no sharing.
    ASSERT_TRUE(eventually([&] {
        return QFile::exists(file(QStringLiteral("first.pid"))) && QFile::exists(file(QStringLiteral("second.pid")));
    }));
    create(QStringLiteral("first"));
    // finish() returns when the first client has exited, so the status below is asked with the
    // second as the one remaining holder.
    EXPECT_EQ(finish(first).status, 0);
    EXPECT_EQ(status().status, 0) << "the second still holds it";
    create(QStringLiteral("second"));
    EXPECT_EQ(finish(second).status, 0);
    EXPECT_TRUE(eventually([&] { return status().status == 1; }));
}

TEST_F(CommandLine, ASessionThatEndsFirstLeavesTheCommandRunningAndSaysWhy)
{
    startTavlin();
    QProcess& holder = spawn(QStringList{QStringLiteral("--while")} + waitingFor(QStringLiteral("done")));
    ASSERT_TRUE(eventually([&] { return QFile::exists(file(QStringLiteral("done.pid"))); }));
    // Ends the session from outside while the command still runs.
    EXPECT_EQ(run({QStringLiteral("--stop")}).status, 0);
    QString err;
    EXPECT_TRUE(eventually([&] {
        // Standard error may come in pieces, and each read takes away what it returns, so the text
        // is added up until the line is complete.
        err += QString::fromUtf8(holder.readAllStandardError());
        return err.contains(QLatin1Char('\n'));
    }));
    EXPECT_EQ(err.toStdString(), "The session ended; the command goes on: Session turned off.\n");
    EXPECT_EQ(holder.state(), QProcess::Running);
    create(QStringLiteral("done"));
    // The command's own status comes through, although its session ended before it did.
    EXPECT_EQ(finish(holder).status, 0);
}

TEST_F(CommandLine, StatusNamesTheOthersWhoKeepTheComputerAwake)
{
    startTavlin();
    QDBusConnection system = desktop.buses().system(QStringLiteral("inhibitor"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // The arguments of logind's Inhibit: what is held off, who asks, why, and the mode.
    call << QStringLiteral("sleep:idle") << QStringLiteral("Firefox") << QStringLiteral("Playing video") << QStringLiteral("block");
    // With logind a lock lasts as long as the returned file descriptor is open, so `lock` has to
    // live until the status has been read.
    const QDBusReply<QDBusUnixFileDescriptor> lock = system.call(call);
    ASSERT_TRUE(lock.isValid()) << lock.error().message().toStdString();
    const Outcome line = status();
    // Locks of other programs are listed but do not make a session of Tavlin's own, so the status
    // is still 1.
    EXPECT_EQ(line.status, 1);
    EXPECT_EQ(line.out.toStdString(), "inactive; others: Firefox (Playing video)\n");
}

// The readings come from a fixture tree: a laptop low on battery, and sleep masked for good by
// an administrator.
TEST_F(CommandLine, RefusalsAndTheOthersOfAFixtureLaptop)
{
    const QString root = file(QStringLiteral("root"));
    // Writes one file below the fixture root and makes its folders first. The newline is added
    // because the kernel's sysfs files end with one.
    const auto write = [&](const QString& path, const QByteArray& value) {
        QDir().mkpath(QFileInfo(root + path).path());
        QFile f(root + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value + '\n');
    };
    // A system battery at 10 percent and discharging. With the unplugged mains adapter below, this
    // is a laptop running on battery.
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"type", "Battery"}, {"scope", "System"}, {"present", "1"}, {"capacity", "10"}, {"status", "Discharging"}})
        write(QStringLiteral("/sys/class/power_supply/BAT0/") + QLatin1String(name), value);
    write(QStringLiteral("/sys/class/power_supply/AC/type"), "Mains");
    write(QStringLiteral("/sys/class/power_supply/AC/online"), "0");
    QDir().mkpath(root + QStringLiteral("/etc/systemd/system"));
    // A unit linked to /dev/null is how systemd marks it as masked, and a link in /etc stays
    // across restarts.
    ASSERT_EQ(::symlink("/dev/null", (root + QStringLiteral("/etc/systemd/system/sleep.target")).toUtf8().constData()), 0);
    // Has to be set before startTavlin(), so that the program started there reads the fixture
    // tree.
    qputenv("TAVLIN_SYSTEM_ROOT", root.toUtf8());
    // Used as a guard that clears the variable however the test ends, so later tests do not see
    // it. A unique_ptr skips its deleter for a null pointer, so &desktop serves as any non-null
    // address and is not freed.
    const std::unique_ptr<void, void (*)(void*)> unset(&desktop, [](void*) { qunsetenv("TAVLIN_SYSTEM_ROOT"); });
    // The limit of 20 lies above the battery's 10 percent, so a session has to be refused.
    startTavlin(QStringLiteral("[General]\nsession.closedLid=false\nbattery.stopBelow=20\n"));

    const Outcome started = run({QStringLiteral("--start")});
    // 3 stands for a refusal, apart from 4, where a session does run but the closed lid is not
    // covered.
    EXPECT_EQ(started.status, 3);
    EXPECT_EQ(started.err.toStdString(), "Charge at 20% or less\n"
                                         "A session will not start on battery. Connect power or change the threshold in Settings.\n");
    const Outcome held = run({QStringLiteral("--while"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("echo ran")});
    EXPECT_EQ(held.status, 3);
    EXPECT_TRUE(held.out.isEmpty()) << "a refused --while runs nothing";
    const Outcome line = status();
    // Neither refused attempt has left a session behind.
    EXPECT_EQ(line.status, 1);
    // The reason for the refusal and the administrator's mask come in one line: the mask is listed
    // among the others who keep the computer awake.
    EXPECT_EQ(line.out.toStdString(), "inactive; problem: Charge at 20% or less; others: an administrator (a mask in /etc)\n");
}
