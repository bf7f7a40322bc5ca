// The real daemon against clients that pipeline, close early, flood or go silent, and against
// a system that fails halfway.

#include "DaemonTest.h"

#include "ipc/SystemPower.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavlin::testing;
using namespace std::chrono_literals;

namespace {

// masksBelow reports in this order and its result is compared as one string, so allFive has to
// list the same names in the same order.
const char* const targets[] = {"sleep.target", "suspend.target", "hibernate.target", "hybrid-sleep.target",
                               "suspend-then-hibernate.target"};

const char* const allFive =
    "sleep.target suspend.target hibernate.target hybrid-sleep.target suspend-then-hibernate.target";

// The targets that carry a runtime mask, in order.
std::string masksBelow(const FixtureRoot& root)
{
    // Reads the fixture's files directly, so the result does not depend on what the daemon says
    // about itself.
    const tavlin::SystemPower power(root.str());
    std::string masked;
    for (const char* target : targets) {
        // Anything but a plain false counts as masked, so a target is left out only on a definite
        // no.
        if (power.unitMaskedAtRuntime(target) != false)
            masked += std::string(masked.empty() ? "" : " ") + target;
    }
    return masked;
}

class HostileClient : public DaemonTest {
protected:
    // Looks at the fixture's shared daemon; tests that start a harness of their own call
    // masksBelow with that root instead.
    std::string runtimeMasks() { return masksBelow(daemon.root()); }
    // Alive and answering: a fresh client is served.
    void expectServing()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // with its next line.
        Probe check = probe();
        ASSERT_EQ(check.line(), "connected");
        EXPECT_EQ(check.ask("ready"), "reply 1");
        EXPECT_TRUE(daemon.running());
    }
};

// Returns one of the hexadecimal signal masks of a process, in which signal n is bit n - 1. A
// SigBlk line ending in 0000000000004000 gives 0x4000, bit 14, which is signal 15. All bits set
// means that the process or the key was not found, so callers rule that value out before they test
// single bits.
unsigned long long signalSet(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stoull(line.substr(key.size() + 1), nullptr, 16);
    }
    return ~0ULL;
}

} // namespace

TEST_F(HostileClient, RepliesThatCannotBeSentCloseTheConnectionAndNothingElse)
{
    daemon.start();
    {
        // Replies fill the socket of a client that never reads them; one that closes at once
        // makes the very first reply fail.
        Probe greedy = probe();
        ASSERT_EQ(greedy.line(), "connected");
        // "closed" when the daemon has already shed it: also fine.
        EXPECT_NE(greedy.ask("unread 4000"), "(no answer)");
        // A raw probe has not answered the daemon's hello, so the batch has to bring it along
        // before the two requests.
        Probe early = probe({"--raw"});
        ASSERT_EQ(early.line(), "connected");
        EXPECT_EQ(early.ask("batch hello ready ready"), "sent");
    }
    expectServing();
    // A wait without a result means the process has not ended; the 200 ms give a crash caused by a
    // failed reply time to show.
    EXPECT_EQ(daemon.wait(200ms), std::nullopt) << "the daemon is still running";
}

TEST_F(HostileClient, PipelinedRequestsRunInTheirOrder)
{
    struct Case {
        const char* batch;
        const char* masks;
    };
    // Both batches hold the same requests, two of each, so only the order tells them apart: the
    // last one decides whether all five masks or none remain.
    const Case cases[] = {
        {"off on off on", ""},
        {"on off on off", allFive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch);
        // A harness for each case, so that masks and record of the one before cannot leak into it.
        DaemonHarness own;
        own.start();
        Probe client(own.probeExecutable(), own.socket(), consoleUid);
        ASSERT_EQ(client.line(), "connected");
        ASSERT_EQ(client.ask(std::string("batch ") + c.batch), "sent");
        // Each pair is request number and value: 1:1 says that request 1 succeeded. Numbers out of
        // turn would mean that replies were swapped.
        EXPECT_EQ(client.ask("replies 4"), "replies 1:1 2:1 3:1 4:1");
        EXPECT_EQ(masksBelow(own.root()), c.masks);
        // The first character of an empty string is zero, so a record is expected exactly in the
        // case that expects masks.
        EXPECT_EQ(own.record().has_value(), *c.masks != 0);
    }
}

TEST_F(HostileClient, PipelinedSwitchOffsThenAMalformedFrameLeaveNothingHeld)
{
    // The short idle exit turns leftover ownership into a visible failure: a daemon that still
    // held the switch for the closed connection would not leave.
    daemon.start({"--idle-exit", "0.2"});
    {
        Probe client = probe();
        ASSERT_EQ(client.line(), "connected");
        ASSERT_EQ(client.ask("batch off off off garbage"), "sent");
        // The probe reads a single message here, and it has to be the end of the connection, not a
        // reply to one of the three switch-offs.
        EXPECT_EQ(client.ask("read"), "closed");
    }
    EXPECT_EQ(daemon.wait(), 0) << "the closed connection owns nothing, so the daemon leaves";
    // Looked at after the exit, when nothing can change the masks any more.
    EXPECT_EQ(runtimeMasks(), "");
    EXPECT_EQ(daemon.record(), std::nullopt);
}

TEST_F(HostileClient, SwitchOffThatPartlyFailsUndoesItsMasks)
{
    // A unit file in the runtime directory makes the tool fail for that target only.
    daemon.root().write("run/systemd/system/hibernate.target", "[Unit]\nDescription=admin\n");
    daemon.start();
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    // Four of the five targets could be masked, yet the switch counts as failed, and the checks
    // below want those four undone.
    EXPECT_EQ(client.ask("off"), "reply 0");
    EXPECT_EQ(runtimeMasks(), "");
    EXPECT_EQ(daemon.record(), std::nullopt);
    EXPECT_FALSE(daemon.masked());
}

TEST_F(HostileClient, SwitchOffWithoutARecordFailsAndUndoesItsMasks)
{
    // A plain file where the state directory belongs makes it impossible to create a record below
    // it.
    daemon.root().write("var/lib/tavlin", "not a directory");
    daemon.start();
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    EXPECT_EQ(client.ask("off"), "reply 0") << "no record, no switch-off";
    EXPECT_EQ(runtimeMasks(), "");
}

TEST_F(HostileClient, RecordThatIsNotARegularFileNeitherHangsNorCounts)
{
    std::filesystem::create_directories(daemon.root() / "var/lib/tavlin");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // daemon that opened its record like a plain file would hang before serving anyone.
    ASSERT_EQ(mkfifo(daemon.recordPath().c_str(), 0600), 0);
    daemon.start();
    expectServing();
    daemon.kill(SIGTERM);
    EXPECT_EQ(daemon.wait(), 0);
}

TEST_F(HostileClient, StateDirectoryIsRootsAndPrivate)
{
    struct Case {
        const char* name;
        uid_t owner;
        mode_t mode;
        const char* reply;
        const char* masks;
    };
    const Case cases[] = {
        {"root's but open to all: made private", 0, 0777, "reply 1", allFive},
        {"another user's: refused", otherUid, 0700, "reply 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DaemonHarness own;
        const auto directory = own.root() / "var/lib/tavlin";
        std::filesystem::create_directories(directory);
        // Giving a directory to another user takes root, so this test has to run as root.
        ASSERT_EQ(chown(directory.c_str(), c.owner, c.owner), 0);
        // The mode is set apart from the creation because the umask would take bits away from it
        // there.
        ASSERT_EQ(chmod(directory.c_str(), c.mode), 0);
        own.start();
        Probe client(own.probeExecutable(), own.socket(), consoleUid);
        ASSERT_EQ(client.line(), "connected");
        EXPECT_EQ(client.ask("off"), c.reply);
        struct stat info {};
        ASSERT_EQ(stat(directory.c_str(), &info), 0);
        if (c.owner == 0) {
            // 07777 strips the file type: a directory's 040700 becomes 0700. The refused
            // directory's mode is not checked.
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        }
        EXPECT_EQ(masksBelow(own.root()), c.masks);
    }
}

TEST_F(HostileClient, SilentConnectionTimesOut)
{
    daemon.start({"--hello-timeout", "0.3", "--idle-exit", "0.2"});
    {
        // A raw probe takes the daemon's hello and keeps quiet, which leaves the hello timeout of
        // 0.3 seconds to end the connection.
        Probe silent = probe({"--raw"});
        ASSERT_EQ(silent.line(), "connected");
        EXPECT_EQ(silent.ask("read"), "closed");
    }
    EXPECT_EQ(daemon.wait(), 0) << "nothing keeps the daemon from its idle exit";
}

TEST_F(HostileClient, FloodIsCappedPerUserAndEndsWithTheFlooder)
{
    daemon.start();
    {
        Probe flooder = probe();
        ASSERT_EQ(flooder.line(), "connected");
        const std::string held = flooder.ask("flood 40");
        // The number is parsed only once the prefix is certain; substr(5) then skips "held ", so
        // "held 15" yields 15.
        ASSERT_EQ(held.rfind("held ", 0), 0u) << held;
        EXPECT_LE(std::stoi(held.substr(5)), 15) << "with the flooder's first connection, at most 16";
    }
    expectServing();
}

TEST_F(HostileClient, DaemonOutOfDescriptorsShedsWhatItCannotTake)
{
    // Room for a few connections only: the descriptor table runs out before the per-user cap.
    daemon.limitDescriptors(16);
    daemon.start();
    {
        Probe flooder = probe();
        ASSERT_EQ(flooder.line(), "connected");
        const std::string held = flooder.ask("flood 12");
        ASSERT_EQ(held.rfind("held ", 0), 0u) << held;
        EXPECT_LT(std::stoi(held.substr(5)), 12) << "the table is full";
        // The flooder is still in scope and holds its connections, so this client meets a full
        // table. The check after the block shows that the daemon recovers once they are gone.
        Probe late = probe();
        EXPECT_EQ(late.line(), "refused") << "ended at once, not left waiting unaccepted";
    }
    expectServing();
}

TEST_F(HostileClient, StuckToolCanBeEnded)
{
    const std::string tool = (daemon.root().path() / "systemctl").string();
    const std::string pidFile = (daemon.root().path() / "tool.pid").string();
    // exec keeps the process id, so the number the shell wrote is that of the sleeping tool and
    // the signal below reaches it.
    daemon.root().write("systemctl", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep infinity\n");
    std::filesystem::permissions(tool, std::filesystem::perms(0755));
    daemon.start({"--systemctl", tool});
    Probe client = probe();
    ASSERT_EQ(client.line(), "connected");
    // Sent without waiting for the answer, which cannot come before the tool has ended.
    client.send("off");
    pid_t pid = 0;
    // The pid file can exist while still empty, so the number has to parse, and the process status
    // has to be readable before its masks mean anything.
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in(pidFile);
        return in >> pid && pid > 0 && signalSet(pid, "SigBlk") != ~0ULL;
    }));
    // SIGTERM is 15, so this tests bit 14, or 0x4000. Blocked and ignored signals survive an exec,
    // so settings of the daemon would carry over to its tool unless they are reset.
    EXPECT_EQ(signalSet(pid, "SigBlk") & (1ULL << (SIGTERM - 1)), 0u) << "SIGTERM not blocked";
    EXPECT_EQ(signalSet(pid, "SigIgn") & (1ULL << (SIGPIPE - 1)), 0u) << "SIGPIPE not ignored";
    kill(pid, SIGTERM);
    EXPECT_EQ(client.line(), "reply 0");
}

TEST_F(HostileClient, OnlyTheDaemonsOwnMasksAreGivenBack)
{
    struct Case {
        const char* name;
        const char* end; // how the session ends
        const char* left;
    };
    const Case cases[] = {
        {"owner killed", "kill", "sleep.target"},
        {"daemon restarted, grace ends", "restart", "sleep.target"},
        {"explicit switch-on", "on", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DaemonHarness own;
        own.root().link("run/systemd/system/sleep.target", "/dev/null"); // an administrator's
        own.start();
        Probe client(own.probeExecutable(), own.socket(), consoleUid);
        ASSERT_EQ(client.line(), "connected");
        ASSERT_EQ(client.ask("off"), "reply 1");
        // The administrator's mask looks just like the daemon's four, so only what is left at the
        // end shows whether the daemon told them apart.
        EXPECT_EQ(masksBelow(own.root()), allFive);
        if (std::string(c.end) == "kill") {
            client.kill(SIGKILL);
        } else if (std::string(c.end) == "restart") {
            // The daemon dies first, so it never sees its client leave; the new one has only what
            // is on disk to go by.
            own.kill(SIGKILL);
            own.wait();
            client.kill(SIGKILL);
            own.start({"--grace", "0.3"});
            Probe bystander(own.probeExecutable(), own.socket(), consoleUid);
            ASSERT_EQ(bystander.line(), "connected");
        } else {
            ASSERT_EQ(client.ask("on"), "reply 1");
        }
        // Giving back happens after the session's end, hence the polling. The masks are read as
        // soon as the record is gone, so the test relies on the record outlasting them.
        EXPECT_TRUE(waitFor([&] { return !own.record(); }));
        EXPECT_EQ(masksBelow(own.root()), c.left);
    }
}

TEST_F(HostileClient, ThousandPipelinedRequestsAreAllAnsweredAndANonReaderIsDropped)
{
    daemon.start();
    Probe reader = probe();
    ASSERT_EQ(reader.line(), "connected");
    // One write of 1000 requests, then the replies: all of them, none lost to a full socket.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(reader.ask("unread 1000"), "sent");
    // The probe derives the first expected number from its last: after 1000 requests it expects 1
    // to 1000, and one gap or swap would make the answer "out of order".
    EXPECT_EQ(reader.ask("tally 1000"), "tally 1000 in order");
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began);
    std::cout << "1000 pipelined requests answered in " << took.count() << " ms" << std::endl;
    EXPECT_EQ(reader.ask("ready"), "reply 1") << "and the connection goes on";

    // Replies pile up for a client that only writes: past the bound it is dropped, which its
    // still blocked write then sees.
    Probe writer = probe();
    ASSERT_EQ(writer.line(), "connected");
    const auto flooded = std::chrono::steady_clock::now();
    // Forty times the requests the reader got through, and here "closed" is the only good answer;
    // "sent" would mean that the daemon took them all.
    EXPECT_EQ(writer.ask("unread 40000"), "closed");
    std::cout << "a client that never reads dropped after "
              << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flooded).count() << " ms"
              << std::endl;
    EXPECT_EQ(reader.ask("ready"), "reply 1") << "the other connection is untouched";
    expectServing();
}

TEST_F(HostileClient, RefusalsReachTheJournalWithUserProcessAndReason)
{
    daemon.start();
    // The right executable under the wrong user; the impostor below is the reverse, so each
    // refusal can have only the one reason.
    Probe stranger = probe(otherUid);
    ASSERT_EQ(stranger.line(), "refused");
    const std::string impostor = (daemon.root().path() / "impostor").string();
    // The same bytes at another path: the content alone must not be enough to be let in.
    std::filesystem::copy_file(daemon.probeExecutable(), impostor);
    Probe other(impostor, daemon.socket(), consoleUid);
    ASSERT_EQ(other.line(), "refused");
    const std::string log = daemon.log();
    // <4> is the syslog level of a warning, in the prefix form the journal understands. The
    // closing newline makes sure that nothing follows the reason.
    EXPECT_NE(log.find("<4>refused uid=" + std::to_string(otherUid) + " pid=" + std::to_string(stranger.pid())
                       + ": not the console user\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("<4>refused uid=" + std::to_string(consoleUid) + " pid=" + std::to_string(other.pid())
                       + ": not the installed tavlin\n"),
              std::string::npos)
        << log;
}
