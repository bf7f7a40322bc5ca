// The command service as scripts meet it: calls that arrive while a session stops or starts,
// answers that wait for the closed lid's outcome, one table of exit statuses for --start,
// --while and --pid, and the real `tavlin` command line against the session object.

#include "SessionServiceFixture.h"

#include "texts/Texts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

using CommandServiceTest = SessionServiceTest;

// As long as systemd takes to give sleep back where it reloads the sleep targets.
constexpr double slowGiveBack = 0.27;

// A file that cannot be opened reads as empty text, so this can be polled for a file that is not
// there yet.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Sends a stop from one caller and a start from another while the stop is still giving sleep back.
// The start must neither fail nor overtake it, so its answer stays open until the stop is done.
TEST_F(CommandServiceTest, AStartDuringAStopWaitsForItThenStarts)
{
    // With the closed lid covered, the stop has sleep to give back, and that is what makes it last
    // long enough to overlap.
    preferences.setClosedLid(true);
    engine();
    power->giveBackSeconds = slowGiveBack;
    ASSERT_EQ(call(QStringLiteral("a"), QStringLiteral("Start"), {QString()}).first, 0);
    ASSERT_TRUE(engine().session()->lidApplied);

    QDBusPendingCall stop = send(QStringLiteral("a"), QStringLiteral("Stop"));
    ASSERT_TRUE(until([&] { return engine().busy(); }));
    QDBusPendingCall start = send(QStringLiteral("b"), QStringLiteral("Start"), {QStringLiteral("1h")});
    // Events are handled here but the test clock is not advanced, so the 0.27 second give-back
    // stays unfinished.
    pump(300);
    EXPECT_FALSE(start.isFinished()) << "answered during the stop: " << answerOf(start).first;
    EXPECT_TRUE(engine().busy());

    // 0.27 + 0.05 = 0.32 seconds carries the clock just past the give-back.
    clock.advance(slowGiveBack + 0.05, 10);
    ASSERT_TRUE(until([&] { return stop.isFinished() && start.isFinished(); }));
    EXPECT_EQ(answerOf(stop).first, 0);
    EXPECT_EQ(answerOf(start), std::make_pair(0, QString()));
    ASSERT_TRUE(engine().isActive());
    EXPECT_TRUE(engine().session()->lidApplied);
    // The hour runs from the new session's own start: 3600 seconds after startedAt, with no
    // deduction for the time spent waiting.
    EXPECT_EQ(engine().session()->history.endsAt, engine().session()->startedAt + 3600);
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false, true})) << "sleep given back before the new start";
}

// The launcher's calls return no answer, so this test follows the engine's state instead of a
// reply.
TEST_F(CommandServiceTest, TheLaunchersStartTakesTheSameWaitAndItsStopEndsTheSession)
{
    engine();
    power->giveBackSeconds = slowGiveBack;
    preferences.setClosedLid(true);
    service->startFromLauncher(QStringLiteral("2h"));
    ASSERT_TRUE(until([&] { return engine().isActive() && engine().session()->lidApplied; }, &clock));

    QDBusPendingCall stop = send(QStringLiteral("a"), QStringLiteral("Stop"));
    ASSERT_TRUE(until([&] { return engine().busy(); }));
    service->startFromLauncher(QStringLiteral("1h"));
    // Sent after the valid request and while that one still waits: bad text must neither replace
    // the queued hour nor cancel it.
    service->startFromLauncher(QStringLiteral("1 week")); // not a length: nothing
    clock.advance(slowGiveBack + 0.05, 10);
    ASSERT_TRUE(until([&] { return stop.isFinished() && engine().isActive(); }, &clock));
    EXPECT_EQ(engine().session()->history.endsAt, engine().session()->startedAt + 3600) << "started after the stop";

    service->stopFromLauncher();
    ASSERT_TRUE(until([&] { return !engine().isActive() && !engine().busy(); }, &clock));
    EXPECT_EQ(engine().lastStop()->reason, StopReason::manual);
}

// The reverse overlap: the stop arrives while the start still waits for its idle lock. Answering
// at once that nothing runs would leave the session going after its stop, so the stop waits and
// then ends it.
TEST_F(CommandServiceTest, AStopDuringAStartEndsTheSessionThatStarted)
{
    engine();
    system->manual = true; // the idle lock comes when the test says so
    QDBusPendingCall start = send(QStringLiteral("a"), QStringLiteral("Start"), {QString()});
    // The pending request proves that the start is under way before the stop is sent; without this
    // wait their order would be open.
    ASSERT_TRUE(until([&] { return system->pending.size() == 1; }));
    QDBusPendingCall stop = send(QStringLiteral("b"), QStringLiteral("Stop"));
    pump(200);
    EXPECT_FALSE(stop.isFinished()) << "the stop found nothing to stop yet";
    system->answer(true);
    ASSERT_TRUE(until([&] { return start.isFinished() && stop.isFinished(); }, &clock));
    // The start still succeeds, since its session did begin before the stop ended it.
    EXPECT_EQ(answerOf(start).first, 0);
    EXPECT_EQ(answerOf(stop).first, 0);
    EXPECT_FALSE(engine().isActive()) << "the session started after the stop was asked for";
    EXPECT_EQ(engine().lastStop()->reason, StopReason::manual);
}

// Runs each outcome of the prompt through both Start and Hold. The session begins at once, but the
// caller's answer is held back until it is known whether the closed lid is covered.
TEST_F(CommandServiceTest, AnAnswerWaitsForTheAdministratorsPrompt)
{
    preferences.setClosedLid(true);
    registration.manualEnable = true;
    engine();
    struct Case {
        const char* name;
        // Empty means that the administrator agreed.
        std::optional<ServiceFailure> prompt;
        int status;
        QString text;
    };
    // A refusal is no reason to end the session: status 4 says that it runs without the closed lid
    // covered. The text is a title line followed by a line with the detail.
    const Case cases[] = {
        {"allowed", std::nullopt, 0, {}},
        {"refused", ServiceFailure::failed(QStringLiteral("Not authorized")), 4,
         localized("Не вдалося ввімкнути службу") + QStringLiteral("\nNot authorized")},
        {"cancelled", ServiceFailure::cancelled(), 4, localized("Не вдалося ввімкнути службу") + QLatin1Char('\n') + localized("Дію скасовано.")},
    };
    for (const Case& c : cases) {
        for (const QString& method : {QStringLiteral("Start"), QStringLiteral("Hold")}) {
            SCOPED_TRACE(std::string(c.name) + " " + method.toStdString());
            // Set again on each pass, so that the prompt comes up whatever the last pass left
            // behind.
            registration.current = ServiceControl::State::notRegistered;
            QDBusPendingCall started = send(QStringLiteral("a"), method, method == QLatin1String("Start") ? QVariantList{QString()} : QVariantList{});
            ASSERT_TRUE(until([&] { return registration.prompts.size() == 1; }, &clock));
            // The prompt stays open for two minutes: no answer meanwhile.
            clock.advance(120, 500);
            pump(50);
            EXPECT_FALSE(started.isFinished()) << answerOf(started).first << " " << answerOf(started).second.toStdString();
            EXPECT_TRUE(engine().isActive()) << "kept awake while the prompt is open";
            EXPECT_TRUE(engine().enablingService());
            registration.answerPrompt(c.prompt);
            ASSERT_TRUE(until([&] { return started.isFinished(); }, &clock));
            EXPECT_EQ(answerOf(started), std::make_pair(c.status, c.text));
            // Only status 0 promises the closed lid. After a refusal the session is still there,
            // with lidApplied false.
            EXPECT_EQ(engine().session()->lidApplied, c.status == 0);
            // A hold is let go with Release, a started session with Stop.
            if (method == QLatin1String("Hold"))
                call(QStringLiteral("a"), QStringLiteral("Release"));
            else
                call(QStringLiteral("a"), QStringLiteral("Stop"));
            // The next pass must not begin while this stop is under way, or its start would wait
            // for it.
            ASSERT_TRUE(until([&] { return !engine().isActive() && !engine().busy(); }, &clock));
        }
    }
}

namespace {

// One row of the exit statuses: the machine and the settings, and what every verb answers.
struct Situation {
    const char* name;
    bool closedLid;
    // 0 means awake as asked, 4 awake but without the closed lid covered, 3 refused with no
    // session at all. The tests below derive from this whether a session, and so a command, should
    // run.
    int status;
    const char* title; // the first line of the text, the panel's notice title (Ukrainian key)
    // From here on the fields have defaults. Rows are filled in by position, so a row can stop
    // early, but one that sets a late field must spell out those before it.
    bool daemonAnswers = true;
    ServiceControl::State service = ServiceControl::State::enabled;
    std::optional<ServiceFailure> enabling; // the administrator's answer when enabling
    bool legacy = false;
    PowerReading reading{.battery = 80, .onBattery = false, .charging = false, .lidClosed = false};
    bool lockRefused = false;
};

// On battery at 5 percent, which the low-charge rows count on being at or below the user's limit.
const PowerReading lowCharge{.battery = 5, .onBattery = true, .charging = false, .lidClosed = false};
// Well charged and on mains power, so that only the heat can be the reason for a refusal.
const PowerReading hot{.battery = 80, .onBattery = false, .charging = false, .lidClosed = false, .thermal = ThermalLevel::critical};
using State = ServiceControl::State;

// Low charge appears with the closed lid off and on because the refusal must not depend on that
// setting. The last row repeats the default reading only to reach lockRefused behind it.
const Situation situations[] = {
    {"closed lid off", false, 0, nullptr},
    {"closed lid covered", true, 0, nullptr},
    {"the service does not answer", true, 4, "Служба Tavlin не відповідає", false},
    {"no service in this copy", true, 4, "Служба Tavlin не відповідає", true, State::unavailable},
    {"enabling the service refused", true, 4, "Не вдалося ввімкнути службу", true, State::notRegistered,
     ServiceFailure::failed(QStringLiteral("Not authorized"))},
    {"the old service in the way", true, 4, "Знайдено стару службу Tavlin", true, State::enabled, std::nullopt, true},
    {"low charge, closed lid off", false, 3, "Заряд %1 або менше", true, State::enabled, std::nullopt, false, lowCharge},
    {"low charge, closed lid on", true, 3, "Заряд %1 або менше", true, State::enabled, std::nullopt, false, lowCharge},
    {"overheating", true, 3, "Mac надто гарячий", true, State::enabled, std::nullopt, false, hot},
    {"the system refuses the idle lock", true, 3, "macOS не дозволила вимкнути сон", true, State::enabled, std::nullopt,
     false, {.battery = 80, .onBattery = false, .charging = false, .lidClosed = false}, true},
};

class Machine : public CommandServiceTest {
protected:
    // The stand-ins as the row wants them, on a machine at rest.
    void arrange(const Situation& s)
    {
        engine();
        preferences.setClosedLid(s.closedLid);
        registration.current = s.service;
        registration.legacy = s.legacy;
        registration.enableFailure = s.enabling;
        power->defaultAnswer = s.daemonAnswers;
        system->refuse = s.lockRefused;
        setReading(s.reading);
        settle();
    }
    // Stops only what still runs, as a refused row or a released hold may have left nothing. A
    // failed ASSERT here leaves just this helper; the calling test goes on.
    void rest()
    {
        if (engine().isActive())
            call(QStringLiteral("rest"), QStringLiteral("Stop"));
        ASSERT_TRUE(until([&] { return !engine().isActive() && !engine().busy(); }, &clock));
    }
};

// Rows without a title expect empty text. A title with a %1 gets the current limit from the
// preferences, so the table need not name a percentage.
QString titleOf(const Situation& s, const Preferences& preferences)
{
    if (!s.title)
        return {};
    QString title = localized(s.title);
    return title.contains(QStringLiteral("%1")) ? title.arg(Texts::percent(preferences.stopBelow())) : title;
}

} // namespace

TEST_F(Machine, StartAndHoldAnswerAlike)
{
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        for (const QString& method : {QStringLiteral("Start"), QStringLiteral("Hold")}) {
            arrange(s);
            const auto [status, text] = call(QStringLiteral("a"), method, method == QLatin1String("Start") ? QVariantList{QString()} : QVariantList{});
            EXPECT_EQ(status, s.status) << method.toStdString() << ": " << text.toStdString();
            // Only the text up to the first newline is compared. For a refused enabling, the
            // detail "Not authorized" on the second line is left out.
            EXPECT_EQ(text.section(QLatin1Char('\n'), 0, 0), titleOf(s, preferences)) << method.toStdString();
            EXPECT_EQ(engine().isActive(), s.status != 3) << method.toStdString() << ": kept awake unless refused";
            const auto [line, statusLine] = call(QStringLiteral("a"), QStringLiteral("Status"));
            // Status describes the session there is now: a refused row has none and answers 1,
            // while the others repeat their 0 or 4.
            EXPECT_EQ(line, s.status == 3 ? 1 : s.status) << statusLine.toStdString();
            if (method == QLatin1String("Hold"))
                call(QStringLiteral("a"), QStringLiteral("Release"));
            rest();
        }
    }
}

// The same rows through the real command line: --start, --while and --pid exit alike, and a
// command runs exactly when a session does.
TEST_F(Machine, TheCommandLineExitsAlikeForStartWhileAndPid)
{
    // The command of --while creates this file, which is how the test knows whether it ran.
    const QString ran = dir.file("ran");
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        arrange(s);
        const Outcome started = finish(tavlin({QStringLiteral("--start")}));
        EXPECT_EQ(started.status, s.status) << started.err.toStdString();
        EXPECT_EQ(started.err.isEmpty(), s.status == 0) << started.err.toStdString();
        rest();

        arrange(s);
        // A file left by an earlier row would look like a command that ran.
        QFile::remove(ran);
        const Outcome held = finish(tavlin({QStringLiteral("--while"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            QStringLiteral("echo ran > '%1'").arg(ran)}));
        EXPECT_EQ(held.status, s.status) << held.err.toStdString();
        EXPECT_EQ(QFile::exists(ran), s.status != 3) << "the command runs unless the session was refused";
        EXPECT_EQ(held.err, started.err) << "the same words on standard error";
        rest();

        arrange(s);
        // With no arguments, cat waits on its standard input, so the watched process lives until
        // the test closes that channel.
        QProcess watched;
        watched.start(QStringLiteral("cat"), QStringList());
        ASSERT_TRUE(watched.waitForStarted(5000));
        QProcess& pid = tavlin({QStringLiteral("--pid"), QString::number(watched.processId())});
        // The process ends once the session runs (or the refusal is in).
        QElapsedTimer waited;
        waited.start();
        // Ending cat sooner could let --pid find it gone and exit with 2. The loop also stops when
        // the client exits, since a refused row never gets a session, and gives up after 20
        // seconds.
        while (!engine().isActive() && pid.state() != QProcess::NotRunning && waited.elapsed() < 20000)
            pump(10);
        watched.closeWriteChannel();
        ASSERT_TRUE(watched.waitForFinished(5000));
        const Outcome outlived = finish(pid);
        EXPECT_EQ(outlived.status, s.status) << outlived.err.toStdString();
        EXPECT_EQ(outlived.err, started.err);
        rest();
    }
}

// Starts five --while clients in turn, each while the stop of the one before is still unanswered.
// Each must wait and then get a session of its own.
TEST_F(CommandServiceTest, BackToBackWhilesEachRunTheirCommand)
{
    preferences.setClosedLid(true);
    engine();
    power->manualGiveBack = true; // each give-back takes until the test answers it
    const QString ran = dir.file("ran");
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE(run);
        QProcess& client = tavlin({QStringLiteral("--while"), QStringLiteral("sh"), QStringLiteral("-c"),
                                   QStringLiteral("echo %1 >> '%2'").arg(run).arg(ran)});
        // Time for the client to get as far as it can. The first has nothing ahead of it; later
        // ones must be stuck behind the earlier stop.
        pump(400);
        if (run > 1) {
            // The stop of the session before is still under way, and the client waits for it.
            EXPECT_TRUE(engine().busy());
            EXPECT_EQ(client.state(), QProcess::Running);
            // Answers the previous session's give-back, which lets the waiting client start.
            power->answer(true);
        }
        const Outcome outcome = finish(client);
        EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
        EXPECT_EQ(outcome.err, QString());
        // Its own session is stopping as it leaves.
        ASSERT_TRUE(until([&] { return power->pending.size() == 1; }));
    }
    power->answer(true);
    clock.advance(1);
    // Every command ran exactly once and in order: none was skipped and none repeated.
    EXPECT_EQ(readFile(ran), QStringLiteral("1\n2\n3\n4\n5\n"));
    EXPECT_FALSE(engine().isActive());
    // Five pairs of true and false: no session was merged with the next, even though they followed
    // one another closely.
    EXPECT_EQ(power->requests, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
}

TEST_F(CommandServiceTest, MalformedCommandLinesExitTwoWithTheUsageAndStartNothing)
{
    // Lengths and process numbers must be words of their own, so "--start=1h" fails where "--start
    // 1h" is fine. A process number has to be positive, which rules out "0" and "-3", and one
    // command line takes one verb.
    const QStringList cases[] = {
        {"--start=1h"},
        {"--stat"},
        {"--start", "17m"},
        {"--start", "1h", "extra"},
        {"--stop", "now"},
        {"--status", "--stop"},
        {"--while"},
        {"--pid"},
        {"--pid", "abc"},
        {"--pid", "0"},
        {"--pid", "-3"},
        {"--pid", "12", "13"},
        {"--pid=12"},
        {"--no-window", "--start"},
        {"-x"},
        {"stray"},
    };
    for (const QStringList& arguments : cases) {
        const Outcome outcome = finish(tavlin(arguments));
        EXPECT_EQ(outcome.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("\nUsage: tavlin [--start [LENGTH] | --stop | --status | ")))
            << arguments.join(' ').toStdString() << ": " << outcome.err.toStdString();
    }
    // controller is still null after all the rows, so the arguments are judged before the session
    // object is asked for anything.
    EXPECT_EQ(controller, nullptr) << "no call reached the session object";
}

// Shows two endings. First the process ends within the session, and the client exits with 0 even
// though another hold keeps the session going; then the session ends first, and the client waits
// on and exits with 1.
TEST_F(CommandServiceTest, PidKeepsAwakeUntilTheProcessEndsAndSharesTheSession)
{
    QProcess watched;
    watched.start(QStringLiteral("cat"), QStringList());
    ASSERT_TRUE(watched.waitForStarted(5000));
    QProcess& pid = tavlin({QStringLiteral("--pid"), QString::number(watched.processId())});
    // controller is tested first, so engine() is not called here before the session object exists.
    ASSERT_TRUE(eventually([&] { return controller && engine().isActive(); }));
    // A --while joins the session; it ends with the last of them.
    const QString done = dir.file("done");
    // The command loops until the test creates the file, which gives the test control over when
    // this hold ends.
    QProcess& command = tavlin({QStringLiteral("--while"), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done").arg(done)});
    pump(500);
    watched.closeWriteChannel();
    ASSERT_TRUE(watched.waitForFinished(5000));
    const Outcome outlived = finish(pid);
    EXPECT_EQ(outlived.status, 0) << outlived.err.toStdString();
    EXPECT_EQ(outlived.err, QString());
    pump(100);
    EXPECT_TRUE(engine().isActive()) << "the --while still holds it";
    // The unnamed QFile creates the empty file and closes it at the end of the statement; its
    // existence alone ends the loop.
    QFile(done).open(QIODevice::WriteOnly);
    EXPECT_EQ(finish(command).status, 0);
    ASSERT_TRUE(until([&] { return !engine().isActive(); }, &clock));

    // A session that ends first: the process is waited for all the same, and the status says so.
    QProcess again;
    again.start(QStringLiteral("cat"), QStringList());
    ASSERT_TRUE(again.waitForStarted(5000));
    QProcess& early = tavlin({QStringLiteral("--pid"), QString::number(again.processId())});
    ASSERT_TRUE(eventually([&] { return engine().isActive(); }));
    pump(300);
    // A plain Stop ends the session for everyone, even though --pid still wants it.
    call(QStringLiteral("a"), QStringLiteral("Stop"));
    pump(300);
    EXPECT_EQ(early.state(), QProcess::Running);
    again.closeWriteChannel();
    ASSERT_TRUE(again.waitForFinished(5000));
    const Outcome ended = finish(early);
    EXPECT_EQ(ended.status, 1);
    // The reason in the instance's language (here the Ukrainian of the test's engine).
    EXPECT_EQ(ended.err, QStringLiteral("The session ended; the process goes on: ") + Texts::reason(StopReason::manual, 0)
                             + QLatin1Char('\n'));
}

// Neither process can be waited for, but they differ: the reaped one has no entry left, while the
// other still has its number. Looking only for the number would accept the second, so each gets
// its own message.
TEST_F(CommandServiceTest, APidThatIsGoneExitsTwoAndStartsNothing)
{
    // A process that has ended and been reaped, and one that has ended but is not yet reaped.
    const pid_t reaped = ::fork();
    // _exit leaves the child without running exit handlers or flushing output buffers copied from
    // the test process.
    if (reaped == 0)
        ::_exit(0);
    ASSERT_GT(reaped, 0);
    ASSERT_EQ(::waitpid(reaped, nullptr, 0), reaped);
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    // In the stat file the state letter follows the name in parentheses, as in "123 (name) Z 1".
    // Waiting for the Z makes sure that the child has really ended before the client looks at it.
    ASSERT_TRUE(eventually([&] { return readFile(QStringLiteral("/proc/%1/stat").arg(zombie)).contains(QStringLiteral(") Z ")); }));

    const Outcome gone = finish(tavlin({QStringLiteral("--pid"), QString::number(reaped)}));
    EXPECT_EQ(gone.status, 2);
    EXPECT_EQ(gone.err.toStdString(), "tavlin: no process " + std::to_string(reaped) + "\n");
    const Outcome ended = finish(tavlin({QStringLiteral("--pid"), QString::number(zombie)}));
    EXPECT_EQ(ended.status, 2);
    EXPECT_EQ(ended.err.toStdString(), "tavlin: process " + std::to_string(zombie) + " has ended already\n");
    ::waitpid(zombie, nullptr, 0);
    EXPECT_EQ(controller, nullptr) << "nothing reached the session object";
}
