/*
 * Runs the real daemon in a fixture root and drives it with probe processes, checking that the
 * sleep masks and the session record follow the client that holds them through disconnects,
 * crashes, restarts and upgrades. Starting the harness only opens the socket; the first probe to
 * connect brings the daemon up. An answer to a probe means the request is done, so masks and
 * record are read right after it, while effects of a disconnect or of the grace period are polled
 * with waitFor. Tests of a restart either kill a daemon that holds sleep off or plant its masks
 * and record beforehand.
 */
#include "DaemonTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <iostream>

#include "daemon/SessionRecord.h"
#include "ipc/SystemPower.h"

#include <filesystem>

using namespace tavlin::testing;
using namespace std::chrono_literals;

namespace {

// Each test gets its own harness and so its own fixture root: masks, records and client files
// never carry over from one test to the next.
class DaemonProcess : public DaemonTest {};

} // namespace

TEST_F(DaemonProcess, ClientKilledWhileHoldingGivesSleepBack)
{
    daemon.start();
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    EXPECT_EQ(client.ask("ready"), "reply 1");
    ASSERT_EQ(client.ask("off"), "reply 1");
    EXPECT_TRUE(daemon.masked());
    EXPECT_EQ(daemon.record(), daemon.bootID());

    const auto killed = std::chrono::steady_clock::now();
    client.kill(SIGKILL);
    // No reply announces this give-back, so the masks are polled; with 2 ms between checks, the
    // time printed below can come out slightly long.
    ASSERT_TRUE(waitFor([&] { return !daemon.masked(); }));
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - killed);
    RecordProperty("give_back_ms", std::to_string(took.count()));
    std::cout << "sleep given back " << took.count() << " ms after the client was killed" << std::endl;
    // Waited for separately, because the record may still be there at the moment the masks are
    // seen gone.
    EXPECT_TRUE(waitFor([&] { return !daemon.record(); }));
}

TEST_F(DaemonProcess, SwitchOnClosesOwnershipAndIdleExitFollows)
{
    daemon.start({"--idle-exit", "0.2"});
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    ASSERT_EQ(client.ask("off"), "reply 1");
    ASSERT_EQ(client.ask("on"), "reply 1");
    EXPECT_FALSE(daemon.masked());
    EXPECT_EQ(daemon.record(), std::nullopt);
    // The probe ends on this command, and line() gives an empty string at the end of its output.
    EXPECT_EQ(client.ask("quit"), "");
    EXPECT_EQ(daemon.wait(), 0) << "idle exit after the last connection closed";
}

TEST_F(DaemonProcess, DaemonKilledWhileHoldingIsRestartedAndGivesBackAfterTheGrace)
{
    daemon.start();
    {
        // The scope ends the owner before the restart, so nobody is left to reclaim the hold.
        Probe client = probe();
        ASSERT_EQ(client.line(), "connected");
        ASSERT_EQ(client.ask("off"), "reply 1");
        daemon.kill(SIGKILL);
        // wait() gives -1 for a process ended by a signal, which tells the kill apart from an
        // orderly exit.
        EXPECT_EQ(daemon.wait(), -1);
        EXPECT_EQ(client.ask("ready"), "closed") << "the client sees the interruption";
    }
    EXPECT_TRUE(daemon.masked()) << "nothing gives back while no daemon runs";
    EXPECT_EQ(daemon.record(), daemon.bootID());

    // The next connection starts the daemon again; it finds the record of this boot.
    daemon.start({"--grace", "1.5"});
    // This probe connects, which starts the daemon, but never asks for sleep off; the hold
    // therefore stays unclaimed and must lapse after 1.5 s.
    Probe bystander = probe();
    ASSERT_EQ(bystander.line(), "connected");
    EXPECT_TRUE(daemon.masked()) << "the owner has the grace period to reclaim";
    ASSERT_TRUE(waitFor([&] { return !daemon.masked(); }));
    EXPECT_TRUE(waitFor([&] { return !daemon.record(); }));
}

TEST_F(DaemonProcess, RestartedDaemonKeepsSleepOffForAClientThatReclaims)
{
    // Masks plus a record of the current boot are what a daemon killed while holding leaves
    // behind. Both must be in place before the first connection, when the daemon starts.
    daemon.maskOffline();
    tavlin::SessionRecord(daemon.recordPath()).save(daemon.bootID());
    daemon.start({"--grace", "0.5"});
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    // The targets are masked already; this request matters because it makes the client the owner
    // before the 0.5 s grace runs out.
    ASSERT_EQ(client.ask("off"), "reply 1");
    // Past the grace: a ready round trip after the grace shows the check has run.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(client.ask("ready"), "reply 1");
    EXPECT_TRUE(daemon.masked());
    EXPECT_EQ(daemon.record(), daemon.bootID());
}

TEST_F(DaemonProcess, RecordOfAnotherBootIsGivenBackAtOnce)
{
    daemon.maskOffline();
    tavlin::SessionRecord(daemon.recordPath()).save("an earlier boot");
    // With a grace of an hour, a give-back within waitFor's ten seconds cannot come from the grace
    // running out; only the foreign boot ID explains it.
    daemon.start({"--grace", "3600"});
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    EXPECT_TRUE(waitFor([&] { return !daemon.masked() && !daemon.record(); }));
}

TEST_F(DaemonProcess, TerminationGivesBackBeforeExit)
{
    daemon.start();
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    ASSERT_EQ(client.ask("off"), "reply 1");
    // The client is still connected and holding, so the give-back comes from the signal and not
    // from a disconnect.
    daemon.kill(SIGTERM);
    EXPECT_EQ(daemon.wait(), 0);
    // No polling is needed: the daemon has ended, so masks and record are final.
    EXPECT_FALSE(daemon.masked());
    EXPECT_EQ(daemon.record(), std::nullopt);
}

TEST_F(DaemonProcess, FailingSwitchKeepsTheRecordUntilALaterStartSucceeds)
{
    daemon.start();
    {
        Probe client = probe();
        ASSERT_EQ(client.line(), "connected");
        ASSERT_EQ(client.ask("off"), "reply 1");
        // Break the runtime directory under an administrator's mask: the flag still reads
        // "off", and unmasking cannot succeed.
        daemon.root().link("etc/systemd/system/sleep.target", "/dev/null");
        // Renaming the directory keeps the masks in it for the second half of the test, and the
        // plain file put in its place makes every write below that path fail.
        std::filesystem::rename(daemon.root() / "run/systemd/system", daemon.root() / "run/saved");
        daemon.root().write("run/systemd/system", "not a directory");
        client.kill(SIGKILL);
        daemon.kill(SIGTERM); // termination retries the give-back, and exits whatever happens
        EXPECT_EQ(daemon.wait(), 0);
    }
    EXPECT_EQ(daemon.record(), daemon.bootID()) << "a failed give-back keeps the record";

    // The placeholder file has to go first, since a directory cannot be renamed over a file. The
    // link in etc goes too, or the target would still read as masked after a successful give-back.
    std::filesystem::remove(daemon.root() / "run/systemd/system");
    std::filesystem::rename(daemon.root() / "run/saved", daemon.root() / "run/systemd/system");
    std::filesystem::remove(daemon.root() / "etc/systemd/system/sleep.target");
    daemon.start({"--grace", "0.2"});
    Probe bystander = probe();
    ASSERT_EQ(bystander.line(), "connected");
    EXPECT_TRUE(waitFor([&] { return !daemon.masked() && !daemon.record(); }));
}

TEST_F(DaemonProcess, FailingSwitchOffRepliesFalseAndHoldsNothing)
{
    // Units in etc take precedence over those in run, so a runtime mask cannot hide this one and
    // switching sleep off cannot fully succeed.
    daemon.root().write("etc/systemd/system/hibernate.target", "[Unit]\nDescription=admin\n");
    daemon.start();
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    EXPECT_EQ(client.ask("off"), "reply 0");
    EXPECT_FALSE(daemon.masked());
    EXPECT_EQ(daemon.record(), std::nullopt);
}

TEST_F(DaemonProcess, RefusesOtherExecutablesOtherUsersAndRoot)
{
    daemon.start();
    const std::string impostor = (daemon.root().path() / "impostor").string();
    // The copy has the same content as the accepted client, so its refusal must rest on which file
    // is running, not on what is in it.
    std::filesystem::copy_file(daemon.probeExecutable(), impostor);

    Probe other(impostor, daemon.socket(), consoleUid);
    EXPECT_EQ(other.line(), "refused") << "another executable";
    Probe stranger = probe(otherUid);
    EXPECT_EQ(stranger.line(), "refused") << "another user";
    Probe root = probe(0);
    EXPECT_EQ(root.line(), "refused") << "root";

    // A writable client executable proves nothing either.
    chmod(daemon.probeExecutable().c_str(), 0777);
    Probe writable = probe();
    EXPECT_EQ(writable.line(), "refused") << "client executable writable by others";
    // With the mode restored the same file is accepted again, which shows that the mode alone
    // caused the refusal and that earlier refusals leave no trace.
    chmod(daemon.probeExecutable().c_str(), 0755);
    Probe client = probe();
    EXPECT_EQ(client.line(), "connected");
    EXPECT_FALSE(daemon.masked());
}

TEST_F(DaemonProcess, MalformedFramesCloseOnlyThatConnection)
{
    daemon.start();
    Probe holder = probe();
    ASSERT_EQ(holder.line(), "connected");
    ASSERT_EQ(holder.ask("off"), "reply 1");
    Probe attacker = probe();
    ASSERT_EQ(attacker.line(), "connected");
    EXPECT_EQ(attacker.ask("garbage"), "closed");
    EXPECT_TRUE(daemon.masked()) << "the owner keeps its hold";
    // The holder's connection still has to answer and to release the hold, not merely leave the
    // masks in place.
    EXPECT_EQ(holder.ask("ready"), "reply 1");
    EXPECT_EQ(holder.ask("on"), "reply 1");
    EXPECT_FALSE(daemon.masked());
}

// A plain TEST, as neither a socket nor a fixture root is needed; the root check that DaemonTest
// makes is therefore repeated here.
TEST(DaemonStart, ExitsWith64WhenNotRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    const pid_t child = fork();
    if (child == 0) {
        // Exit codes 1 and 127 mark a failed setup and differ from the expected 64, so such a
        // failure cannot pass for the daemon's own refusal.
        if (setgid(otherUid) != 0 || setuid(otherUid) != 0)
            _exit(1);
        execl(TAVLIN_DAEMON, TAVLIN_DAEMON, nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 64);
}

TEST_F(DaemonProcess, TerminationWithNothingHeldExitsWithoutTheSwitch)
{
    daemon.start();
    Probe client = probe();
    // Until a client connects, the process is still the activation tool; waiting for this line
    // makes sure the signal reaches the daemon itself.
    ASSERT_EQ(client.line(), "connected");
    daemon.kill(SIGTERM);
    EXPECT_EQ(daemon.wait(), 0);
    // Searched after the daemon has ended, so its log is complete.
    EXPECT_EQ(daemon.log().find("symlink"), std::string::npos) << "systemctl never ran";
}

namespace {

// The identity line the package's preinst writes for the installed client before an upgrade.
std::string identityLine(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " "
        + std::to_string(info.st_mtim.tv_sec) + " " + std::to_string(info.st_mtim.tv_nsec) + "\n";
}

// What dpkg does to the installed client: a new file renamed over the old one.
void upgrade(const std::string& path)
{
    const std::string fresh = path + ".dpkg-new";
    std::filesystem::copy_file(path, fresh);
    chmod(fresh.c_str(), 0755);
    // The rename swaps the name in one step; a process started from the old file keeps running it,
    // though the file no longer has a name.
    std::filesystem::rename(fresh, path);
}

} // namespace

TEST_F(DaemonProcess, SessionAcrossAnUpgradeIsReclaimedFromARestartedDaemon)
{
    daemon.start();
    Probe old = probe();
    ASSERT_EQ(old.line(), "connected");
    ASSERT_EQ(old.ask("off"), "reply 1");
    // Written before the upgrade, while the path still leads to the file the old client runs.
    daemon.root().write("run/tavlin/app.tavlin.power.replaced", identityLine(daemon.probeExecutable()));
    upgrade(daemon.probeExecutable());

    daemon.kill(SIGKILL);
    EXPECT_EQ(daemon.wait(), -1);
    // The restarted daemon knows nothing of the earlier connection; it has only the record, the
    // masks and the list of replaced files to go by.
    daemon.start({"--grace", "1"});
    // The client started before the upgrade runs the replaced file, and reclaims.
    ASSERT_EQ(old.ask("reconnect"), "connected");
    ASSERT_EQ(old.ask("off"), "reply 1");
    Probe fresh = probe();
    ASSERT_EQ(fresh.line(), "connected") << "the new file is let in too";
    std::this_thread::sleep_for(1200ms); // past the grace: the reclaim must hold
    EXPECT_EQ(fresh.ask("ready"), "reply 1");
    EXPECT_TRUE(daemon.masked());
}

TEST_F(DaemonProcess, ReplacedFileIsLetInOnlyWhenListedAndDeleted)
{
    // One way of replacing the client file, and the answer its old process must get when it
    // connects again.
    struct Case {
        const char* name;
        bool listed;
        bool keepALink;
        const char* expected;
    };
    const Case cases[] = {
        {"listed, deleted", true, false, "connected"},
        {"not listed", false, false, "refused"},
        {"listed, but still linked elsewhere", true, true, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A harness per case, because each one replaces the client file and may leave a list
        // behind.
        DaemonHarness own;
        own.start();
        Probe old(own.probeExecutable(), own.socket(), consoleUid);
        // The first connection comes before the replacement and must succeed, so a later refusal
        // can only be due to the replaced file.
        ASSERT_EQ(old.line(), "connected");
        if (c.listed)
            own.root().write("run/tavlin/app.tavlin.power.replaced", identityLine(own.probeExecutable()));
        // The extra hard link leaves the old file with one name after the rename, so it does not
        // count as deleted even though its identity is listed.
        if (c.keepALink)
            std::filesystem::create_hard_link(own.probeExecutable(), own.probeExecutable() + ".kept");
        upgrade(own.probeExecutable());
        EXPECT_EQ(old.ask("reconnect"), c.expected);
    }
}

TEST_F(DaemonProcess, GiveBackWithoutARunningDaemon)
{
    // A record as found on disk, and the targets that must still be masked afterwards, joined by
    // single spaces in the order of the loop below.
    struct Case {
        const char* name;
        std::string record;
        const char* masksLeft;
    };
    const Case cases[] = {
        {"all five of this boot", "11111111-2222-3333-4444-555555555555", ""},
        {"only its own", "11111111-2222-3333-4444-555555555555\nmasks suspend.target hibernate.target",
         "sleep.target hybrid-sleep.target suspend-then-hibernate.target"},
        {"another boot's masks ended with it", "an earlier boot",
         "sleep.target suspend.target hibernate.target hybrid-sleep.target suspend-then-hibernate.target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DaemonHarness own;
        // All five targets start out masked in each case. With a record naming suspend and
        // hibernate, only those two are unmasked and the other three stay.
        own.maskOffline();
        own.root().write("var/lib/tavlin/app.tavlin.power.session", c.record);
        // The daemon program is run directly, without a socket or a client, and does the give-back
        // in that one call.
        const std::string command = std::string(TAVLIN_DAEMON) + " --root " + own.root().str() + " --give-back";
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(own.record(), std::nullopt);
        std::string left;
        const tavlin::SystemPower power(own.root().str());
        for (const char* target : {"sleep.target", "suspend.target", "hibernate.target", "hybrid-sleep.target",
                                   "suspend-then-hibernate.target"}) {
            // Anything but a definite false counts as still masked, so a state that cannot be read
            // shows up as a mismatch.
            if (power.unitMaskedAtRuntime(target) != false)
                left += std::string(left.empty() ? "" : " ") + target;
        }
        EXPECT_EQ(left, c.masksLeft);
    }
}

TEST_F(DaemonProcess, DuringTheGraceTheMasksAreToldAsTheDaemonsOwn)
{
    daemon.maskOffline();
    tavlin::SessionRecord(daemon.recordPath()).save(daemon.bootID());
    // An hour of grace keeps the daemon from giving back while the questions are asked.
    daemon.start({"--grace", "3600"});
    Probe asker = probe();
    ASSERT_EQ(asker.line(), "connected");
    EXPECT_EQ(asker.ask("owns"), "reply 1") << "the record of this boot names every mask";
    // The record is replaced under the running daemon, so the changed answer shows that it goes by
    // the file as it is now, not as it was at startup. Only suspend.target is named, which leaves
    // four masks without an owner.
    tavlin::SessionRecord(daemon.recordPath()).save(daemon.bootID(), {false, {"suspend.target"}});
    EXPECT_EQ(asker.ask("owns"), "reply 0") << "the other masks are someone else's";
    EXPECT_TRUE(daemon.masked()) << "asking changes nothing";
}
