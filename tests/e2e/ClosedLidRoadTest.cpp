/*
 * Drives closed-lid sessions across real processes: a daemon running as root over a fixture tree,
 * and an application running as the console user. A test sends the application one-word commands,
 * reads the lines it prints, and then checks the sleep mask and the daemon's record. The printed
 * lines keep the two sides in step, so "ready" is read before the first command and the answer to
 * a command before the mask is looked at. Crashes are played by killing either side with SIGKILL.
 */
#include "DaemonHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <iostream>
#include <unistd.h>

using namespace tavlin::testing;

namespace {

class ClosedLidRoad : public ::testing::Test {
protected:
    ClosedLidRoad() : daemon(TAVLIN_SESSION_CLIENT) {}

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the daemon runs as root and the application as another user";
        // The lid is set before the daemon starts, so that its first reading finds it open.
        lid("open");
        daemon.start();
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "daemon output:\n" << daemon.log() << std::endl;
    }

    void lid(const std::string& state) { daemon.root().lid(state); }
    Probe application(const std::string& mode)
    {
        return Probe(daemon.probeExecutable(), daemon.socket(), consoleUid, {daemon.root().str(), mode});
    }
    // Reads lines until one equals `wanted`; false when the application ended first.
    static bool expectLine(Probe& app, const std::string& wanted, std::vector<std::string>* seen = nullptr)
    {
        for (;;) {
            const std::string line = app.line();
            if (line.empty() || line == "(no answer)")
                return false;
            if (seen)
                seen->push_back(line);
            // A prefix is enough, so "notified" also matches "notified title: body". Other lines
            // are passed over.
            if (line == wanted || line.rfind(wanted, 0) == 0)
                return true;
        }
    }

    DaemonHarness daemon;
};

} // namespace

TEST_F(ClosedLidRoad, SessionMasksSleepReportsTheLidAndGivesSleepBack)
{
    Probe app = application("session");
    ASSERT_EQ(app.line(), "ready");
    app.send("start");
    ASSERT_TRUE(expectLine(app, "applied"));
    EXPECT_TRUE(daemon.masked());
    EXPECT_EQ(daemon.record(), daemon.bootID());

    lid("closed");
    // The application's clock runs ten times faster, so this is about 15 seconds to it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // several ticks of the scaled clock
    lid("open");
    std::vector<std::string> seen;
    ASSERT_TRUE(expectLine(app, "notified", &seen));
    // expectLine() stores a line before comparing it, so the last one is the match.
    EXPECT_NE(seen.back().find("щонайменше"), std::string::npos) << seen.back();
    EXPECT_TRUE(daemon.masked()) << "the lid stop is off: the session goes on";

    app.send("stop");
    ASSERT_TRUE(expectLine(app, "stopped"));
    EXPECT_FALSE(daemon.masked());
    EXPECT_EQ(daemon.record(), std::nullopt);
}

TEST_F(ClosedLidRoad, ApplicationCrashGivesSleepBack)
{
    Probe app = application("session");
    ASSERT_EQ(app.line(), "ready");
    app.send("start");
    ASSERT_TRUE(expectLine(app, "applied"));
    ASSERT_TRUE(daemon.masked());
    // SIGKILL leaves the application no chance to give sleep back; the daemon has to notice the
    // loss itself.
    app.kill(SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !daemon.masked(); }));
    EXPECT_TRUE(waitFor([&] { return !daemon.record(); }));
}

TEST_F(ClosedLidRoad, PowerClientSeesTheDaemonCrashAndReclaimsWithinTheGrace)
{
    Probe app = application("client");
    ASSERT_EQ(app.line(), "ready");
    ASSERT_EQ(app.ask("off"), "off 1");
    daemon.kill(SIGKILL);
    daemon.wait();
    ASSERT_EQ(app.line(), "interrupted");
    EXPECT_TRUE(daemon.masked()) << "no daemon: the mask stays until one gives it back";

    // The new daemon finds the old mask and a grace of one second, so the next "off" must reach it
    // within that time.
    daemon.start({"--grace", "1"});
    ASSERT_EQ(app.ask("off"), "off 1") << "a new connection, made on demand, starts the daemon again";
    std::this_thread::sleep_for(std::chrono::milliseconds(1300)); // past the grace
    EXPECT_TRUE(daemon.masked()) << "reclaimed: the grace check finds an owner";
    ASSERT_EQ(app.ask("on"), "on 1");
    EXPECT_FALSE(daemon.masked());
}
