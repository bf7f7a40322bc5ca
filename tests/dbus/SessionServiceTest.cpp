// The command line's session object and the readers of who else keeps the machine awake, on
// private buses: the engine over stand-ins in virtual time, dbusmock's logind, fixture unit trees.

#include "AwaitTask.h"
#include "SessionServiceFixture.h"

#include "ControlPanelModel.h"
#include "cli/SessionService.h"
#include "texts/Texts.h"
#include "power/SleepHolders.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavlin;
using namespace tavlin::testing;

namespace {

// The lock lives in the returned descriptor: logind keeps the inhibitor until the last copy is
// closed, so a caller must hold on to the value for as long as the lock should count. A failed
// call gives an invalid descriptor, which the caller has to check.
QDBusUnixFileDescriptor inhibit(QDBusConnection bus, const QString& what, const QString& who, const QString& why,
                                const QString& mode)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << what << who << why << mode;
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call);
    return reply.isValid() ? reply.value() : QDBusUnixFileDescriptor();
}

// `directory` starts with a slash, since it is appended to `root` as it stands. The target need
// not exist, because only the link itself is made, and a name already taken makes symlink fail,
// which is one reason for a new root each time. ASSERT leaves this helper alone, not the test that
// called it.
void link(const QString& root, const QString& directory, const QString& unit, const QString& target)
{
    QDir().mkpath(root + directory);
    ASSERT_EQ(::symlink(target.toUtf8().constData(), (root + directory + QLatin1Char('/') + unit).toUtf8().constData()), 0);
}

} // namespace

TEST_F(SessionServiceTest, RefusalsAnswerWithThePanelsTexts)
{
    // Set before the first call, so that Start is judged on 10 percent without mains power. The
    // expected text takes the threshold from the preferences instead of repeating a number, so it
    // follows a changed default.
    initialReading = PowerReading{.battery = 10, .onBattery = true, .charging = false, .lidClosed = false};
    const auto [status, text] = call(QStringLiteral("a"), QStringLiteral("Start"), {QString()});
    EXPECT_EQ(status, 3);
    EXPECT_EQ(text, localized("Заряд %1 або менше").arg(Texts::percent(preferences.stopBelow())) + QLatin1Char('\n')
                        + localized("Від батареї сеанс не почнеться. Підключіть живлення або змініть поріг у налаштуваннях."));
    EXPECT_FALSE(engine().isActive());
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Hold")).first, 3) << "a refused hold runs nothing";
}

TEST_F(SessionServiceTest, StartWithALengthEndsThenAndStatusSaysSo)
{
    // "1h" becomes 3600 seconds after `startedAt`. The end is compared with that and not with the
    // clock, because call() moves virtual time on by 0.01 s each round it waits.
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Start"), {QStringLiteral("1h")}).first, 0);
    ASSERT_TRUE(engine().isActive());
    EXPECT_EQ(engine().session()->history.endsAt, engine().session()->startedAt + 3600);
    const auto [status, line] = call(QStringLiteral("a"), QStringLiteral("Status"));
    EXPECT_EQ(status, 0);
    // Only the two ends of the line are compared; the time of day between them is left open.
    EXPECT_TRUE(line.startsWith(QStringLiteral("active; ends at "))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("; closed lid: off; display: not held"))) << line.toStdString();
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Stop")).first, 0);
    EXPECT_FALSE(engine().isActive());
    // The status tells the two states apart without reading the text: 0 for a running session, 1
    // for none.
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Status")), std::make_pair(1, QStringLiteral("inactive")));
}

TEST_F(SessionServiceTest, HoldersShareASessionThatEndsWithTheLastOfThem)
{
    // Nobody calls Release here. The dbus-send process leaves the bus once it has its reply, and
    // losing that connection has to count as a release.
    holdFromAProcessThatEnds();
    ASSERT_TRUE(until([&] { return !engine().isActive(); }, &clock)) << "its holder is gone";
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Hold")).first, 0);
    ASSERT_TRUE(engine().isActive());
    EXPECT_EQ(engine().session()->history.endsAt, std::nullopt) << "held sessions have no end of their own";
    // A holder that comes and goes while `a` still holds must take only its own hold along. The
    // second of virtual time further down gives a wrongly begun stop the chance to show.
    holdFromAProcessThatEnds();
    EXPECT_EQ(call(QStringLiteral("b"), QStringLiteral("Hold")).first, 0);
    clock.advance(1);
    EXPECT_TRUE(engine().isActive());
    call(QStringLiteral("a"), QStringLiteral("Release"));
    clock.advance(1);
    EXPECT_TRUE(engine().isActive()) << "b still holds it";
    call(QStringLiteral("b"), QStringLiteral("Release"));
    EXPECT_TRUE(until([&] { return !engine().isActive(); }, &clock));
    // A session ended by its last holder is recorded as stopped by hand, although Stop was never
    // called.
    EXPECT_EQ(engine().lastStop()->reason, StopReason::manual);
}

TEST_F(SessionServiceTest, HoldsThatArriveWhileTheSessionStartsJoinIt)
{
    engine();
    system->manual = true; // the system's locks answer when the test says so
    // Unlike call(), this does not wait for the answer: the reply to Hold cannot come before the
    // test answers the pending locks further down, so waiting here would only run into the limit
    // of until().
    const auto send = [&](const QString& caller) {
        QDBusMessage message = QDBusMessage::createMethodCall(buses.session(QStringLiteral("service")).baseService(),
                                                              QStringLiteral("/app/tavlin/Session"),
                                                              QStringLiteral("app.tavlin.Session1"), QStringLiteral("Hold"));
        return buses.session(caller).asyncCall(message);
    };
    QDBusPendingCall first = send(QStringLiteral("a"));
    // No clock is passed, so virtual time stands still while the first start hangs on its locks.
    ASSERT_TRUE(until([&] { return system->pending.size() == 1; }));
    QDBusPendingCall second = send(QStringLiteral("b"));
    // Calls from one connection are handled in order: once b's next call is answered, its hold
    // has been taken up.
    call(QStringLiteral("b"), QStringLiteral("Status"));
    EXPECT_FALSE(second.isFinished()) << "the second waits for the first one's start";
    // Still one request: b's hold has joined the start under way instead of asking for the locks
    // again. The single answer below therefore has to settle both calls.
    EXPECT_EQ(system->pending.size(), 1u);
    system->answer(true);
    ASSERT_TRUE(until([&] { return first.isFinished() && second.isFinished(); }, &clock));
    for (const QDBusPendingCall& call : {first, second})
        EXPECT_EQ(call.reply().arguments().value(0).toInt(), 0) << call.reply().errorMessage().toStdString();
    EXPECT_TRUE(engine().isActive());
    call(QStringLiteral("a"), QStringLiteral("Release"));
    EXPECT_TRUE(engine().isActive());
    call(QStringLiteral("b"), QStringLiteral("Release"));
    EXPECT_TRUE(until([&] { return !engine().isActive(); }, &clock));
}

TEST_F(SessionServiceTest, AHolderJoiningTheUsersSessionLeavesItRunning)
{
    // An empty date means no set end. This session belongs to the user and not to a holder, so
    // neither way of letting go, a vanished process or a Release, may end it, even when no holder
    // is left.
    engine().start(std::optional<Date>());
    ASSERT_TRUE(engine().isActive());
    holdFromAProcessThatEnds();
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Hold")).first, 0);
    call(QStringLiteral("a"), QStringLiteral("Release"));
    clock.advance(1);
    EXPECT_TRUE(engine().isActive());
}

TEST_F(SessionServiceTest, EndedTellsTheReasonOnceTheStopIsComplete)
{
    QList<QStringList> ended;
    QObject::connect(service.get(), &SessionService::Ended, service.get(),
                     [&ended](const QString& reason, const QString& text) { ended.append({reason, text}); });
    EXPECT_EQ(call(QStringLiteral("a"), QStringLiteral("Start"), {QStringLiteral("15m")}).first, 0);
    // "15m" is 900 seconds, so 905 goes five past the end and leaves the stop time to complete.
    // Exactly one signal is expected, carrying a fixed word for the reason and a sentence to show.
    clock.advance(905, 1000);
    ASSERT_FALSE(engine().isActive());
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0], (QStringList{QStringLiteral("timer"), QString::fromUtf8("Час сеансу минув.")}));
}

TEST_F(SessionServiceTest, OthersAreLogindsBlockLocksAndTheMasksOfOthers)
{
    QDBusConnection logind = buses.system(QStringLiteral("locks"));
    // The array keeps all four locks open until the test ends, so every read below sees the same
    // set. Of these only the first two may be reported: they block, and their `what` includes
    // sleep, alone or in a list such as "idle:sleep".
    const QDBusUnixFileDescriptor locks[] = {
        inhibit(logind, "sleep", "Firefox", "Playing video", "block"),
        inhibit(logind, "idle:sleep", "Backup", "", "block"),
        inhibit(logind, "sleep", "Updater", "Installing", "delay"),           // a delay keeps nothing awake
        inhibit(logind, "handle-lid-switch", "GNOME", "Lid handling", "block"), // nor does the lid switch
    };
    for (const auto& lock : locks)
        ASSERT_TRUE(lock.isValid());

    // `tree` lays out the unit links under an empty root, `oursAtRuntime` is what read() is told
    // about our own mask, and the last two are the flags the report must then carry.
    struct Case {
        const char* name;
        std::function<void(const QString& root)> tree;
        bool oursAtRuntime;
        bool administrator;
        bool runtime;
    };
    // A mask is a link to /dev/null, so the /etc link to a real unit file does not count. The last
    // two cases both have a mask under /run, and only `oursAtRuntime` decides whether it is put
    // down to another program.
    const Case cases[] = {
        {"nothing masked", [](const QString&) {}, false, false, false},
        {"an administrator's mask", [](const QString& r) { link(r, "/etc/systemd/system", "suspend.target", "/dev/null"); }, false, true, false},
        {"an /etc unit that is no mask", [](const QString& r) { link(r, "/etc/systemd/system", "sleep.target", "/lib/systemd/system/sleep.target"); }, false, false, false},
        {"a runtime mask of another", [](const QString& r) { link(r, "/run/systemd/system", "hibernate.target", "/dev/null"); }, false, false, true},
        {"our own runtime mask", [](const QString& r) { link(r, "/run/systemd/system", "sleep.target", "/dev/null"); }, true, false, false},
    };
    for (const Case& c : cases) {
        TempDir root;
        c.tree(root.dir.path());
        SleepHolders holdersHere(logind, root.dir.path().toStdString());
        const SleepHolders::Report report = await(holdersHere.read(c.oursAtRuntime));
        EXPECT_EQ(report.maskedByAdministrator, c.administrator) << c.name;
        EXPECT_EQ(report.maskedAtRuntime, c.runtime) << c.name;
        // The order matters in this comparison: locks first, then the mask in /etc, then the one
        // in /run. Backup gave no reason, so its name stands without brackets.
        QStringList expected{QStringLiteral("Firefox (Playing video)"), QStringLiteral("Backup")};
        if (c.administrator)
            expected << QString::fromUtf8("адміністратор (маска в /etc)");
        if (c.runtime)
            expected << QString::fromUtf8("інша програма (маска в /run)");
        EXPECT_EQ(SleepHolders::names(report), expected) << c.name;
    }

    // A runtime mask while we hold nothing: the daemon says whether it is Tavlin's own (its grace).
    for (const bool daemonSays : {true, false}) {
        TempDir root;
        link(root.dir.path(), "/run/systemd/system", "sleep.target", "/dev/null");
        int asked = 0;
        // The callback holds references to `asked` and `daemonSays`, which is fine because await()
        // finishes the read before either goes out of scope. With read(false) the caller claims no
        // mask, so the answer given here alone sorts it: true sets `maskedByService`, false sets
        // `maskedAtRuntime`.
        SleepHolders holdersHere(logind, root.dir.path().toStdString(), 0, [&]() -> QCoro::Task<bool> {
            ++asked;
            co_return daemonSays;
        });
        const SleepHolders::Report report = await(holdersHere.read(false));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(report.maskedAtRuntime, !daemonSays);
        EXPECT_EQ(report.maskedByService, daemonSays);
        EXPECT_TRUE(SleepHolders::names(report).contains(
            QString::fromUtf8(daemonSays ? "служба Tavlin (маска в /run)" : "інша програма (маска в /run)")));
        // Under a root without any mask the daemon must be left alone, hence the counter starts
        // again at zero.
        TempDir none;
        asked = 0;
        SleepHolders nothingMasked(logind, none.dir.path().toStdString(), 0, [&]() -> QCoro::Task<bool> {
            ++asked;
            co_return true;
        });
        await(nothingMasked.read(false));
        EXPECT_EQ(asked, 0) << "nothing to ask about";
    }

    // The locks of our own process are not others'.
    const SleepHolders::Report own = await(SleepHolders(logind, dir.dir.path().toStdString(), 123456).read(false));
    // The four locks are still open, so the list is empty only because the process id passed to
    // the constructor matches theirs.
    EXPECT_TRUE(own.inhibitors.empty()) << "dbusmock gives every lock the process id 123456";
}

TEST_F(SessionServiceTest, TheNoticeOfSleepOffElsewhereNamesTheOthers)
{
    flag = true; // sleep switched off, not by us
    ControlPanelModel panel(engine(), preferences, {});
    // The tick makes the engine look at the flag again; the panel's notice depends on what it
    // finds.
    engine().tick();
    ASSERT_TRUE(engine().sleepDisabledElsewhere());
    const QString plain = panel.noticeMessage();
    // The names are handed over directly, so no bus is read here. They are added after the plain
    // message, joined by commas, and an empty list takes the addition away again.
    panel.setOtherHolders({QStringLiteral("Firefox (Playing video)"), QString::fromUtf8("адміністратор (маска в /etc)")});
    EXPECT_EQ(panel.noticeMessage(), plain + QString::fromUtf8(" Сну заважають: Firefox (Playing video), адміністратор (маска в /etc)."));
    panel.setOtherHolders({});
    EXPECT_EQ(panel.noticeMessage(), plain);
}
