#include "BusStandIns.h"

#include "../app/EngineFakes.h"
#include "../app/ScriptDir.h"
#include "../app/TempDir.h"

#include "Preferences.h"
#include "SessionController.h"
#include "registration/ServiceManager.h"

#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace tavlin;
using namespace tavlin::testing;
using namespace tavlin::testing::standIn;

namespace {

// systemd's manager on a private system bus, and a systemctl that notes every run and
// answers is-enabled from its own file, held while `systemctl.hold` exists.
struct Registration {
    PrivateBuses buses;
    ScriptDir dir;
    QString systemctl;
    AdminScript admin{QStringLiteral("/nonexistent/pkexec")};

    Registration()
    {
        systemctl = dir.script("systemctl", "echo run >> '" + dir.path("runs") + "'\n"
                                            "while [ -e '" + dir.path("systemctl.hold") + "' ]; do sleep 0.01; done\n"
                                            "cat '" + dir.path("systemctl.state") + "' 2>/dev/null\n");
    }
    int runs() const { return QString::fromUtf8(dir.read("runs")).count("run"); }
    ServiceManager::Environment environment(int timeoutMs = 5000)
    {
        ServiceManager::Environment env;
        env.service = "app.tavlin.power";
        env.prefix = "/usr";
        env.installed = true;
        env.root = dir.path("root");
        env.systemctl = systemctl;
        env.bus = buses.system(QStringLiteral("tavlin"));
        env.timeoutMs = timeoutMs;
        return env;
    }
    void carryUnits() const
    {
        QDir().mkpath(dir.path("root/usr/lib/systemd/system"));
        ScriptDir::write(dir.path("root/usr/lib/systemd/system/app.tavlin.power.socket"));
        ScriptDir::write(dir.path("root/usr/lib/systemd/system/app.tavlin.power.service"));
    }
};

void wait(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace

TEST(RegistrationState, FromSystemdsManagerWithoutStartingAnyProcess)
{
    using S = ServiceControl::State;
    Registration r;
    r.carryUnits();
    ASSERT_TRUE(startSystemdManager(r.buses, r.dir.path("manager.state")));
    r.dir.write("manager.state", "enabled\n");
    ServiceManager manager(r.environment(), r.admin);
    wait(manager.reload());
    EXPECT_EQ(manager.state(), S::enabled);
    for (int i = 0; i < 10; ++i)
        wait(manager.reload());
    r.dir.write("manager.state", "disabled\n");
    wait(manager.reload());
    EXPECT_EQ(manager.state(), ::geteuid() == 0 ? S::notRegistered : S::unavailable);
    QFile::remove(r.dir.path("manager.state"));
    wait(manager.reload());
    EXPECT_EQ(manager.state(), ::geteuid() == 0 ? S::notRegistered : S::unavailable) << "no such unit file";
    EXPECT_EQ(r.runs(), 0) << "while the manager answers, systemctl never runs";
}

TEST(RegistrationState, SystemctlOnlyWhenTheManagerCannotBeReached)
{
    using S = ServiceControl::State;
    {
        Registration r; // no manager on the bus
        r.dir.write("systemctl.state", "enabled\n");
        ServiceManager manager(r.environment(), r.admin);
        wait(manager.reload());
        EXPECT_EQ(manager.state(), S::enabled);
        EXPECT_GE(r.runs(), 1);
    }
    {
        // A manager that does not answer in time: the tool is asked after the time-out.
        Registration r;
        ASSERT_TRUE(startSystemdManager(r.buses, r.dir.path("manager.state")));
        r.dir.write("manager.state.hold", "");
        r.dir.write("systemctl.state", "enabled\n");
        ServiceManager manager(r.environment(300), r.admin);
        wait(manager.reload());
        EXPECT_EQ(manager.state(), S::enabled);
        QFile::remove(r.dir.path("manager.state.hold"));
    }
}

TEST(RegistrationState, AHungReadNeitherBlocksNorPilesUp)
{
    using S = ServiceControl::State;
    Registration r; // systemctl alone, and it hangs
    r.dir.write("systemctl.hold", "");
    r.dir.write("systemctl.state", "enabled\n");
    ServiceManager manager(r.environment(10000), r.admin);
    for (int i = 0; i < 5; ++i)
        manager.refresh(); // returns at once: the answer cannot have come yet
    EXPECT_EQ(manager.state(), S::notRegistered);
    EXPECT_TRUE(eventually([&] { return r.runs() == 1; }));
    // Only now does the tool answer: a refresh that had waited for it would have given up.
    QFile::remove(r.dir.path("systemctl.hold"));
    EXPECT_TRUE(eventually([&] { return manager.state() == S::enabled; }));
    EXPECT_EQ(r.runs(), 1) << "one read in flight, the other refreshes joined it";

    // A tool that never answers is given up after the time-out, and the state stays.
    Registration hung;
    hung.dir.write("systemctl.hold", "");
    ServiceManager slow(hung.environment(200), hung.admin);
    wait(slow.reload());
    EXPECT_EQ(slow.state(), S::notRegistered);
    hung.dir.write("systemctl.state", "enabled\n");
    QFile::remove(hung.dir.path("systemctl.hold"));
}

TEST(RegistrationState, AnIdleEngineReadsTheRegistrationOverTheBusOnly)
{
    Registration r;
    ASSERT_TRUE(startSystemdManager(r.buses, r.dir.path("manager.state")));
    r.dir.write("manager.state", "enabled\n");
    ServiceManager manager(r.environment(), r.admin);
    ASSERT_TRUE(eventually([&] { return managerCalls(r.buses) == 1; }));

    TempDir files;
    Preferences preferences(files.file("tavlin.conf"));
    FakeClock clock;
    FakeAdmin admin;
    FakeNotifier notifier;
    SessionController::Dependencies d{&preferences, &manager, &admin, &notifier, &clock};
    fillWithStandIns(d, std::make_unique<FakeReader>(), [] { return std::optional<bool>(false); });
    SessionController engine(std::move(d));
    // Every 10 seconds at rest the registration is looked at again: one question to the
    // manager each time, and no process.
    for (int round = 1; round <= 6; ++round) {
        clock.advance(10);
        EXPECT_TRUE(eventually([&] { return managerCalls(r.buses) == 1 + round; })) << "round " << round;
    }
    EXPECT_EQ(r.runs(), 0);
}
