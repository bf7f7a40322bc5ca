#include "DaemonTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <iostream>

#include "daemon/SessionRecord.h"

using namespace tavlin::testing;
using namespace std::chrono_literals;

namespace {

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
    ASSERT_TRUE(waitFor([&] { return !daemon.masked(); }));
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - killed);
    RecordProperty("give_back_ms", std::to_string(took.count()));
    std::cout << "sleep given back " << took.count() << " ms after the client was killed" << std::endl;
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
    EXPECT_EQ(client.ask("quit"), "");
    EXPECT_EQ(daemon.wait(), 0) << "idle exit after the last connection closed";
}

TEST_F(DaemonProcess, DaemonKilledWhileHoldingIsRestartedAndGivesBackAfterTheGrace)
{
    daemon.start();
    {
        Probe client = probe();
        ASSERT_EQ(client.line(), "connected");
        ASSERT_EQ(client.ask("off"), "reply 1");
        daemon.kill(SIGKILL);
        EXPECT_EQ(daemon.wait(), -1);
        EXPECT_EQ(client.ask("ready"), "closed") << "the client sees the interruption";
    }
    EXPECT_TRUE(daemon.masked()) << "nothing gives back while no daemon runs";
    EXPECT_EQ(daemon.record(), daemon.bootID());

    // The next connection starts the daemon again; it finds the record of this boot.
    daemon.start({"--grace", "1.5"});
    Probe bystander = probe();
    ASSERT_EQ(bystander.line(), "connected");
    EXPECT_TRUE(daemon.masked()) << "the owner has the grace period to reclaim";
    ASSERT_TRUE(waitFor([&] { return !daemon.masked(); }));
    EXPECT_TRUE(waitFor([&] { return !daemon.record(); }));
}

TEST_F(DaemonProcess, RestartedDaemonKeepsSleepOffForAClientThatReclaims)
{
    daemon.maskOffline();
    tavlin::SessionRecord(daemon.recordPath()).save(daemon.bootID());
    daemon.start({"--grace", "0.5"});
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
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
    daemon.kill(SIGTERM);
    EXPECT_EQ(daemon.wait(), 0);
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
        std::filesystem::rename(daemon.root() / "run/systemd/system", daemon.root() / "run/saved");
        daemon.root().write("run/systemd/system", "not a directory");
        client.kill(SIGKILL);
        daemon.kill(SIGTERM); // termination retries the give-back, and exits whatever happens
        EXPECT_EQ(daemon.wait(), 0);
    }
    EXPECT_EQ(daemon.record(), daemon.bootID()) << "a failed give-back keeps the record";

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
    EXPECT_EQ(holder.ask("ready"), "reply 1");
    EXPECT_EQ(holder.ask("on"), "reply 1");
    EXPECT_FALSE(daemon.masked());
}

TEST(DaemonStart, ExitsWith64WhenNotRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    const pid_t child = fork();
    if (child == 0) {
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
    ASSERT_EQ(client.line(), "connected");
    daemon.kill(SIGTERM);
    EXPECT_EQ(daemon.wait(), 0);
    EXPECT_EQ(daemon.log().find("symlink"), std::string::npos) << "systemctl never ran";
}
