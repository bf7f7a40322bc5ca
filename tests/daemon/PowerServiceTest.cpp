/*
 * Drives a PowerService through a substitute environment and a virtual queue, so grace and idle
 * periods of many seconds pass without waiting. A test sets up a Fixture, writes a session record
 * if it needs one, calls make(), and then accepts connections and sends requests through them. The
 * environment's callbacks capture the Fixture itself, so a field changed after make() counts from
 * the next callback on, and what the service does is noted in the Fixture's fields. Closing a
 * connection and timed work take effect through the queue, so a test must call drain() or
 * advance() before it checks their results.
 */
#include "VirtualQueue.h"

#include "daemon/PowerService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace tavlin;
using tavlin::testing::VirtualQueue;

namespace {

// A substitute environment whose switch and flag behave like a real machine's, with a record
// in a temporary directory.
struct Fixture {
    std::filesystem::path directory;
    VirtualQueue queue;
    bool flag = false;                  // sleep disabled system-wide
    // Two levels: an empty outer value reports `flag`, while a set outer value with an empty inner
    // one stands for a read that fails.
    std::optional<std::optional<bool>> flagRead; // what the flag read gives instead of `flag`
    bool switchWorks = true;
    bool root = true;
    // Answers isCurrent; false plays an executable that was replaced while the daemon runs.
    bool current = true;
    std::string boot = "boot-1";
    // True is a switch-off and false a switch-on. Calls that fail are noted too, because the
    // callbacks add to the list before they look at switchWorks.
    std::vector<bool> switched;         // every call of the sleep switch
    OwnMasks makes = OwnMasks::everything(); // what a switch-off masks itself
    std::vector<OwnMasks> givenBack;    // what every switch-on was asked to remove
    int exits = 0;
    std::uint32_t console = 501;
    std::set<std::string> runtimeMasks;
    std::vector<std::string> refusals;  // "uid pid: reason"
    // Declared last and so destroyed first, while the queue and the fields its callbacks use still
    // exist.
    std::shared_ptr<PowerService> service;

    Fixture()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/tavlin-service-XXXXXX";
        directory = mkdtemp(name);
    }
    ~Fixture() { std::filesystem::remove_all(directory); }

    // The constructor does not create "state". Without writeRecord() it is missing until the
    // service saves its first record, so saving must create it.
    std::string recordPath() const { return (directory / "state" / "app.tavlin.power.session").string(); }
    void writeRecord(const std::string& text) const
    {
        std::filesystem::create_directories(directory / "state");
        std::ofstream(recordPath(), std::ios::binary) << text;
    }
    // Loads through a fresh SessionRecord, so the tests compare what is on disk and not what the
    // service remembers.
    std::optional<std::string> record() const { return SessionRecord(recordPath()).load(); }

    // An absent idleExit means the service has no idle exit. The returned reference lives only as
    // long as `service` holds the object.
    PowerService& make(std::optional<double> idleExit = 60.0)
    {
        PowerService::Environment env;
        env.authorize = [this](std::uint32_t uid) { return uid != 0 && uid == console; };
        // Success returns the masks this call made, which may be none at all; an absent value
        // means the switch failed. The flag changes only on success.
        env.disableSleep = [this]() -> std::optional<OwnMasks> {
            switched.push_back(true);
            if (!switchWorks)
                return std::nullopt;
            flag = true;
            return makes;
        };
        env.enableSleep = [this](const OwnMasks& masks) {
            switched.push_back(false);
            givenBack.push_back(masks);
            if (!switchWorks)
                return false;
            flag = false;
            return true;
        };
        env.sleepDisabled = [this] { return flagRead ? *flagRead : std::optional<bool>(flag); };
        env.record = SessionRecord(recordPath());
        env.bootID = [this] { return boot; };
        env.isRoot = [this] { return root; };
        env.grace = 20.0;
        env.idleExit = idleExit;
        env.exit = [this] { ++exits; };
        env.isCurrent = [this] { return current; };
        env.runtimeMasks = [this] { return runtimeMasks; };
        env.refused = [this](std::uint32_t uid, std::int64_t pid, std::string_view reason) {
            refusals.push_back(std::to_string(uid) + " " + std::to_string(pid) + ": " + std::string(reason));
        };
        service = PowerService::create(std::move(env), queue);
        return *service;
    }

    // Sends a request and runs the queue until it has answered.
    std::optional<bool> request(const Client& client, bool disabled)
    {
        // Stays empty if no reply comes, so comparing with true or false also fails on a missing
        // answer. The callback refers to this local, so the queue has to run before the method
        // returns.
        std::optional<bool> answer;
        client.setSleepDisabled(disabled, [&](bool value) { answer = value; });
        queue.drain();
        return answer;
    }
    std::optional<bool> ownsMasks(const Client& client)
    {
        std::optional<bool> answer;
        client.ownsMasks([&](bool value) { answer = value; });
        queue.drain();
        return answer;
    }
};

} // namespace

// The first connection is gone before the third is accepted, yet the third gets 3 and not the free
// 1. Ownership is told by these numbers, so a reused one could be mistaken for an earlier holder.
TEST(PowerService, ConnectionsAreNumberedFromOneAndNeverReused)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    auto b = service.accept(501);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id(), 1);
    EXPECT_EQ(b->id(), 2);
    a->invalidate();
    f.queue.drain();
    auto c = service.accept(501);
    EXPECT_EQ(c->id(), 3);
    EXPECT_EQ(service.openConnections(), (std::set<int>{2, 3}));
}

// Refusal is a null client, and the uid and pid given to accept() go into the reported reason.
// Root is turned away like any other user who is not at the console.
TEST(PowerService, RefusesOtherUsersAndRootAndSaysWhy)
{
    Fixture f;
    PowerService& service = f.make();
    EXPECT_EQ(service.accept(502, 40), nullptr);
    EXPECT_EQ(service.accept(0, 41), nullptr);
    EXPECT_TRUE(service.openConnections().empty());
    EXPECT_EQ(f.refusals, (std::vector<std::string>{"502 40: not the console user", "0 41: not the console user"}));
}

// handOver() is true only when nothing is held and no connection is open. The second switch-off
// moves the hold from a to b, so closing a ends nothing. After b gives sleep back, its open
// connection alone still keeps the process. The exit then comes on drain(), without the 60 idle
// seconds.
TEST(PowerService, ReplacedExecutableServesWhileItHoldsAndHandsOverWhenIdle)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    ASSERT_EQ(f.request(*a, true), true);
    f.current = false;
    // A session runs across the upgrade: the daemon holding it still lets a Tavlin in.
    EXPECT_FALSE(service.handOver());
    auto b = service.accept(501);
    ASSERT_NE(b, nullptr) << "a Tavlin started after the upgrade is served";
    EXPECT_EQ(f.request(*b, true), true);
    a->invalidate();
    f.queue.drain();
    EXPECT_EQ(f.exits, 0) << "b holds sleep off";
    EXPECT_EQ(f.request(*b, false), true);
    EXPECT_EQ(f.exits, 0);
    b->invalidate();
    f.queue.drain();
    EXPECT_EQ(f.exits, 1) << "nothing held or open: leaves at once for the new executable";
    EXPECT_TRUE(service.handOver());
}

TEST(PowerService, ReplacedExecutableKeepsARecordUntilGivenBack)
{
    Fixture f;
    f.writeRecord("boot-1");
    f.flag = true;
    f.current = false;
    PowerService& service = f.make();
    // The record names this boot and no connection owns it, so start() begins the 20 s grace.
    // drain() runs what is due without passing that time, and the record still blocks the
    // handover.
    service.start();
    f.queue.drain();
    EXPECT_FALSE(service.handOver()) << "the grace runs in this process";
    f.queue.advance(20);
    EXPECT_EQ(f.record(), std::nullopt);
    EXPECT_TRUE(service.handOver());
}

// The console user is looked up again at each switch request, because a connection accepted
// earlier may outlast its user's turn at the seat. A refused request must not reach the switch, so
// `switched` keeps its single entry. The one exception is a switch-on from the owner; without it,
// a hold could not be given back by request after the seat changed.
TEST(PowerService, ConsoleUserIsCheckedAtEverySwitchRequest)
{
    Fixture f;
    PowerService& service = f.make();
    auto first = service.accept(501, 10);
    auto owner = service.accept(501, 11);
    ASSERT_EQ(f.request(*owner, true), true);
    // The seat goes to another user; these connections stay open.
    f.console = 502;
    EXPECT_EQ(f.request(*first, true), false);
    EXPECT_EQ(f.request(*first, false), false) << "nor may it take the owner's hold away";
    EXPECT_EQ(f.switched, std::vector<bool>{true});
    // Even the owner may not renew its hold from a lost seat, but the refusal leaves its existing
    // hold in place.
    EXPECT_EQ(f.request(*owner, true), false);
    EXPECT_EQ(service.owner(), 2);
    EXPECT_EQ(f.request(*owner, false), true) << "the owner may always give back what it holds";
    EXPECT_EQ(service.owner(), std::nullopt);
    EXPECT_EQ(f.refusals, (std::vector<std::string>{"501 10: switch-off request, not the console user",
                                                    "501 10: switch-on request, not the console user",
                                                    "501 11: switch-off request, not the console user"}));
    f.console = 501;
    EXPECT_EQ(f.request(*first, true), true) << "back at the console";
}

// The answer is true only if something is masked, the record names this boot and it covers each
// mask found. A record without a masks line covers them all. With "masks suspend.target" and both
// sleep.target and suspend.target masked, sleep.target is not covered and the answer is false.
// Asking must not touch the switch.
TEST(PowerService, OwnsMasksOnlyWhileItsRecordOfThisBootCoversThemAll)
{
    struct Case {
        const char* name;
        std::optional<std::string> record;
        std::set<std::string> masked;
        bool expected;
    };
    const Case cases[] = {
        {"grace: every mask is ours", "boot-1", {"sleep.target", "suspend.target"}, true},
        {"own masks listed", "boot-1\nmasks sleep.target suspend.target", {"suspend.target"}, true},
        {"another program's mask beside ours", "boot-1\nmasks suspend.target", {"sleep.target", "suspend.target"},
         false},
        {"a record of another boot", "boot-0", {"sleep.target"}, false},
        {"no record", std::nullopt, {"sleep.target"}, false},
        {"nothing masked", "boot-1", {}, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.record)
            f.writeRecord(*c.record);
        f.runtimeMasks = c.masked;
        f.flag = true;
        PowerService& service = f.make();
        auto a = service.accept(501);
        EXPECT_EQ(f.ownsMasks(*a), c.expected) << c.name;
        EXPECT_TRUE(f.switched.empty()) << c.name;
    }
}

// restoreOffline() works straight from the record, with no start() and no connection. Having
// nothing to give back counts as success. A record of another boot is removed without a switch
// call, and a failed switch keeps the record so that its contents are not lost.
TEST(PowerService, OfflineRestoreGivesBackWhatTheRecordOfThisBootNames)
{
    struct Case {
        const char* name;
        std::optional<std::string> record;
        bool switchWorks;
        std::vector<OwnMasks> givenBack;
        bool ok;
        bool recordStays;
    };
    // In the givenBack column {} means the switch is not called, while {{}} means one call with an
    // empty set of masks. The latter is expected for ssh.service: the name is dropped and the
    // switch is still asked.
    const Case cases[] = {
        {"no record", std::nullopt, true, {}, true, false},
        {"this boot, all", "boot-1", true, {OwnMasks::everything()}, true, false},
        {"this boot, its own", "boot-1\nmasks suspend.target", true, {{false, {"suspend.target"}}}, true, false},
        {"a hand-edited unit is not touched", "boot-1\nmasks ssh.service", true, {{}}, true, false},
        {"another boot: its masks are gone already", "boot-0", true, {}, true, false},
        {"the switch fails", "boot-1", false, {OwnMasks::everything()}, false, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.record)
            f.writeRecord(*c.record);
        f.flag = true;
        f.switchWorks = c.switchWorks;
        PowerService& service = f.make();
        EXPECT_EQ(service.restoreOffline(), c.ok) << c.name;
        EXPECT_EQ(f.givenBack, c.givenBack) << c.name;
        EXPECT_EQ(f.record().has_value(), c.recordStays) << c.name;
    }
}

// A second switch-off takes ownership over from the first, so only b's closing gives sleep back.
// The record has no masks line here because the Fixture's switch-off reports everything().
TEST(PowerService, LastSuccessfulSwitchOffOwns)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    auto b = service.accept(501);
    EXPECT_EQ(f.request(*a, true), true);
    EXPECT_EQ(f.request(*b, true), true);
    EXPECT_EQ(service.owner(), 2);
    EXPECT_EQ(f.record(), "boot-1");

    a->invalidate();
    f.queue.drain();
    EXPECT_TRUE(f.flag) << "a closing non-owner changes nothing";
    EXPECT_EQ(f.record(), "boot-1");

    b->invalidate();
    f.queue.drain();
    EXPECT_FALSE(f.flag);
    EXPECT_EQ(f.record(), std::nullopt);
    EXPECT_EQ(service.owner(), std::nullopt);
}

// A switch-on need not come from the owner. It ends a's hold completely, so a's later closing must
// not call the switch a second time.
TEST(PowerService, AnyConnectionMayGiveSleepBack)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    auto b = service.accept(501);
    EXPECT_EQ(f.request(*a, true), true);
    EXPECT_EQ(f.request(*b, false), true);
    EXPECT_FALSE(f.flag);
    EXPECT_EQ(service.owner(), std::nullopt);
    EXPECT_EQ(f.record(), std::nullopt);
    const auto calls = f.switched.size();
    a->invalidate();
    f.queue.drain();
    EXPECT_EQ(f.switched.size(), calls);
}

// A failed request from b must leave a's hold and record as they were. Without root the request is
// answered before the switch is tried; with a broken switch each request tries it once. The two
// requests thus add 0 or 2 calls.
TEST(PowerService, RequestFailures)
{
    struct Case {
        const char* name;
        bool root;
        bool switchWorks;
        std::size_t expectedSwitchCalls;
    };
    const Case cases[] = {
        {"not root", false, true, 0},
        {"switch fails", true, false, 1},
    };
    for (const Case& c : cases) {
        Fixture f;
        PowerService& service = f.make();
        auto a = service.accept(501);
        auto b = service.accept(501);
        ASSERT_EQ(f.request(*a, true), true);
        f.root = c.root;
        f.switchWorks = c.switchWorks;
        // The switch-off by a is already in the list, so only the growth from here on counts.
        const auto before = f.switched.size();
        EXPECT_EQ(f.request(*b, true), false) << c.name;
        EXPECT_EQ(f.request(*b, false), false) << c.name;
        EXPECT_EQ(f.switched.size() - before, 2 * c.expectedSwitchCalls) << c.name;
        EXPECT_EQ(service.owner(), 1) << c.name << ": ownership unchanged";
        EXPECT_EQ(f.record(), "boot-1") << c.name << ": record unchanged";
    }
}

// The answer is there without draining the queue, and root is asked anew at each call, so the
// second call sees the change.
TEST(PowerService, ReadyAnswersRootAndChangesNothing)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    std::optional<bool> answer;
    a->ready([&](bool v) { answer = v; });
    EXPECT_EQ(answer, true);
    f.root = false;
    a->ready([&](bool v) { answer = v; });
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(f.switched.empty());
    EXPECT_EQ(service.owner(), std::nullopt);
}

// On closing, the service reads the flag first. With sleep already on it skips the switch, but it
// still has to drop the record, or the hold would look alive to the next start.
TEST(PowerService, OwnerClosingWhileSleepIsAlreadyOnOnlyClearsTheRecord)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    ASSERT_EQ(f.request(*a, true), true);
    f.flag = false; // someone else switched sleep back on
    a->invalidate();
    f.queue.drain();
    EXPECT_EQ(f.switched, std::vector<bool>{true});
    EXPECT_EQ(f.record(), std::nullopt);
    EXPECT_EQ(service.owner(), std::nullopt);
}

TEST(PowerService, UnreadableFlagCountsAsSleepOff)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    ASSERT_EQ(f.request(*a, true), true);
    // This sets the outer optional and leaves the inner one empty, which is a failed read.
    // Assigning std::nullopt would clear the outer one and report `flag` again.
    f.flagRead = std::optional<bool>{};
    a->invalidate();
    f.queue.drain();
    // When in doubt the service calls the switch, since a needless switch-on costs less than
    // leaving sleep disabled.
    EXPECT_EQ(f.switched, (std::vector<bool>{true, false}));
}

// The closed connection no longer owns anything, but the record stays as the trace of what is
// still to be given back. The 600 s are ten idle periods, and none of them may end the process
// while that record exists.
TEST(PowerService, FailingGiveBackKeepsTheRecordAndTheDaemon)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    ASSERT_EQ(f.request(*a, true), true);
    f.switchWorks = false;
    a->invalidate();
    f.queue.drain();
    EXPECT_EQ(service.owner(), std::nullopt);
    EXPECT_EQ(f.record(), "boot-1");
    f.queue.advance(600);
    EXPECT_EQ(f.exits, 0) << "a present record keeps the daemon running";
}

TEST(PowerService, IdleExitAfterSixtySecondsAndAConnectionAtFiftyNineCancelsIt)
{
    {
        Fixture f;
        PowerService& service = f.make();
        service.start();
        f.queue.advance(59.9);
        EXPECT_EQ(f.exits, 0);
        f.queue.advance(0.1);
        EXPECT_EQ(f.exits, 1);
        EXPECT_TRUE(f.switched.empty()) << "no record: no sleep switch";
    }
    {
        Fixture f;
        PowerService& service = f.make();
        service.start();
        f.queue.advance(59);
        // Accepted one second before the exit is due. The 120 s that follow show that the exit is
        // cancelled while the connection is open, not merely put off by one period.
        auto a = service.accept(501);
        f.queue.advance(120);
        EXPECT_EQ(f.exits, 0);
        a->invalidate();
        // The queued closing runs within this advance, so the full 60 s count from here and not
        // from the start: no exit at 59.9, exit at 60.
        f.queue.advance(59.9);
        EXPECT_EQ(f.exits, 0);
        f.queue.advance(0.1);
        EXPECT_EQ(f.exits, 1) << "every closed connection reschedules the exit";
    }
    {
        Fixture f;
        PowerService& service = f.make(std::nullopt);
        service.start();
        f.queue.advance(3600);
        EXPECT_EQ(f.exits, 0) << "no idle exit configured";
    }
}

// A record that does not match this boot gets no grace: it is dealt with during the first drain,
// and the switch is called only if sleep is off. The match is exact, so "boot-1" with a bare line
// end after it is treated as another boot.
TEST(PowerService, RecoveryOfARecordFromAnotherBoot)
{
    struct Case {
        const char* name;
        std::string stored;
        bool flag;
        std::vector<bool> expectedSwitch;
    };
    const Case cases[] = {
        {"other boot, sleep off", "boot-0", true, {false}},
        {"other boot, sleep already on", "boot-0", false, {}},
        {"line end after the identifier", "boot-1\n", true, {false}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.writeRecord(c.stored);
        f.flag = c.flag;
        PowerService& service = f.make();
        service.start();
        f.queue.drain();
        EXPECT_EQ(f.switched, c.expectedSwitch) << c.name;
        EXPECT_EQ(f.record(), std::nullopt) << c.name << ": given back at once, no grace";
        // The drain passed no time, so the idle exit falls due 60 s after the start.
        f.queue.advance(60);
        EXPECT_EQ(f.exits, 1) << c.name;
    }
}

// The grace gives a restarted application 20 s to claim its hold again. Nobody does here: sleep is
// given back at 20 s, and only then do the 60 idle seconds begin, which puts the exit at 80 s
// after start().
TEST(PowerService, RecoveryGraceForARecordOfThisBoot)
{
    Fixture f;
    f.writeRecord("boot-1");
    f.flag = true;
    PowerService& service = f.make();
    service.start();
    f.queue.advance(19.9);
    EXPECT_TRUE(f.switched.empty());
    f.queue.advance(0.1);
    EXPECT_EQ(f.switched, std::vector<bool>{false});
    EXPECT_EQ(f.record(), std::nullopt);
    f.queue.advance(59.9);
    EXPECT_EQ(f.exits, 0);
    f.queue.advance(0.1);
    EXPECT_EQ(f.exits, 1) << "exits 60 s after the give-back";
}

// A switch-off at 10 s makes the connection the owner and cancels the pending give-back. At 40 s,
// well past the 20 s limit, the list has no switch-on. The request goes through the switch
// although sleep is off already.
TEST(PowerService, RecoveryGraceReclaimedByTheApplication)
{
    Fixture f;
    f.writeRecord("boot-1");
    f.flag = true;
    PowerService& service = f.make();
    service.start();
    f.queue.advance(10);
    auto a = service.accept(501);
    ASSERT_EQ(f.request(*a, true), true);
    f.queue.advance(30);
    EXPECT_EQ(f.switched, std::vector<bool>{true});
    EXPECT_TRUE(f.flag);
    EXPECT_EQ(service.owner(), 1);
}

// A stored identifier equal to the current one leads to the grace, whatever it contains: nothing
// is switched at start, and the give-back follows after 20 s.
TEST(PowerService, EmptyBootIdentifiersCompareEqual)
{
    Fixture f;
    f.boot = "";
    f.writeRecord("");
    f.flag = true;
    PowerService& service = f.make();
    service.start();
    f.queue.drain();
    EXPECT_TRUE(f.switched.empty()) << "grace path";
    f.queue.advance(20);
    EXPECT_EQ(f.switched, std::vector<bool>{false});
}

// terminate() does its work before it returns, so these checks need no drain(). It tries one
// give-back if a connection or a record holds sleep off, and then exits in either case. If the
// give-back fails the record stays, which lets a later start recover from it.
TEST(PowerService, Termination)
{
    {
        Fixture f;
        PowerService& service = f.make();
        service.terminate();
        EXPECT_EQ(f.exits, 1);
        EXPECT_TRUE(f.switched.empty()) << "nothing held: exit without the switch";
    }
    for (bool switchWorks : {true, false}) {
        Fixture f;
        PowerService& service = f.make();
        auto a = service.accept(501);
        ASSERT_EQ(f.request(*a, true), true);
        f.switchWorks = switchWorks;
        service.terminate();
        EXPECT_EQ(f.switched, (std::vector<bool>{true, false}));
        EXPECT_EQ(f.exits, 1) << "exits whatever the give-back's outcome";
        EXPECT_EQ(f.record().has_value(), !switchWorks);
        EXPECT_EQ(service.owner(), std::nullopt);
    }
    {
        Fixture f;
        f.writeRecord("boot-1");
        f.flag = true;
        PowerService& service = f.make();
        service.terminate();
        EXPECT_EQ(f.switched, std::vector<bool>{false}) << "a record alone is held too";
    }
}

TEST(PowerService, ClientOutlivingTheServiceAnswersFalse)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    // Drops the Fixture's hold on the service, so `service` must not be used below. The client has
    // to cope on its own: each request is answered false and not left without a reply.
    f.service.reset();
    std::optional<bool> ready, set;
    a->ready([&](bool v) { ready = v; });
    a->setSleepDisabled(true, [&](bool v) { set = v; });
    a->invalidate();
    f.queue.drain();
    EXPECT_EQ(ready, false);
    EXPECT_EQ(set, false);
}

// A hold without a record could not be recovered after a crash, so a switch-off whose record
// cannot be saved is undone and answered false. An earlier hold by another connection survives
// with its owner.
TEST(PowerService, SwitchOffWithoutARecordIsUndone)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "another connection holds" : "nothing held");
        Fixture f;
        PowerService& service = f.make();
        auto a = service.accept(501);
        auto b = service.accept(501);
        if (held) {
            ASSERT_EQ(f.request(*a, true), true);
        }
        f.makes = {false, {"suspend.target"}};
        // The record's directory cannot be written.
        std::filesystem::remove_all(f.directory / "state");
        // A plain file in the directory's place makes saving fail even for root, whom permission
        // bits would not stop.
        std::ofstream(f.directory / "state") << "not a directory";
        EXPECT_EQ(f.request(*b, true), false);
        EXPECT_EQ(f.givenBack.back(), (OwnMasks{false, {"suspend.target"}})) << "only what it made";
        EXPECT_EQ(service.owner(), held ? std::optional<int>(1) : std::nullopt);
    }
}

TEST(PowerService, GivesBackOnlyItsOwnMasks)
{
    Fixture f;
    PowerService& service = f.make();
    auto a = service.accept(501);
    auto b = service.accept(501);
    f.makes = {false, {"hibernate.target", "suspend.target"}}; // sleep.target was masked before
    ASSERT_EQ(f.request(*a, true), true);
    f.makes = {};
    ASSERT_EQ(f.request(*b, true), true) << "everything is masked already";
    EXPECT_EQ(f.record(), "boot-1\nmasks hibernate.target suspend.target") << "the masks add up";
    b->invalidate();
    f.queue.drain();
    EXPECT_EQ(f.givenBack, (std::vector<OwnMasks>{{false, {"hibernate.target", "suspend.target"}}}));
    EXPECT_EQ(f.record(), std::nullopt);

    // `makes` is still empty, so everything() cannot come from the record. It comes from the
    // explicit request, which goes further than a closing connection does.
    ASSERT_EQ(f.request(*a, true), true);
    ASSERT_EQ(f.request(*a, false), true);
    EXPECT_EQ(f.givenBack.back(), OwnMasks::everything()) << "the user's switch-on removes every mask";
}

// Unlike restoreOffline(), start() calls the switch for a record of another boot too if sleep is
// off, passing the masks it names, or everything() if it has no masks line. The 20 s cover both
// the immediate give-back and the one after the grace.
TEST(PowerService, RecoveredRecordGivesBackWhatItNames)
{
    struct Case {
        const char* name;
        std::string stored;
        OwnMasks expected;
    };
    const Case cases[] = {
        {"old form", "boot-0", OwnMasks::everything()},
        {"own masks listed", "boot-0\nmasks suspend.target", {false, {"suspend.target"}}},
        {"this boot, after the grace", "boot-1\nmasks sleep.target", {false, {"sleep.target"}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.writeRecord(c.stored);
        f.flag = true;
        PowerService& service = f.make();
        service.start();
        f.queue.advance(20);
        EXPECT_EQ(f.givenBack, std::vector<OwnMasks>{c.expected}) << c.name;
        EXPECT_EQ(f.record(), std::nullopt) << c.name;
    }
}
