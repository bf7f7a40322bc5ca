#include "ScriptDir.h"

#include "registration/AdminScript.h"
#include "power/PowerSourceMonitor.h"
#include "registration/ServiceManager.h"
#include "Translations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tavlin;
using tavlin::testing::ScriptDir;

namespace {

template<typename T>
QCoro::Task<> keep(QCoro::Task<T> task, std::optional<T>& result)
{
    result = co_await task;
}

// Waits for a task while the main loop runs.
template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto waiter = keep(std::move(task), result);
    QElapsedTimer watchdog;
    watchdog.start();
    while (!result && watchdog.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(result.has_value()) << "the task did not finish";
    return result.value_or(T{});
}

// Stand-ins: systemctl answers is-enabled from a file; pkexec records its arguments, runs
// the command when told to succeed, and otherwise exits with the status and text it is given.
struct Tools {
    ScriptDir dir;
    QString systemctl;
    QString pkexec;
    QString units;
    QString root;

    Tools()
    {
        systemctl = dir.script("systemctl", "[ \"$1\" = is-enabled ] || exit 3\ncat '" + dir.path("state") + "' 2>/dev/null || echo not-found\n");
        pkexec = dir.script("pkexec",
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir.path("pkexec.args") + "'\n"
                            "status=$(cat '" + dir.path("status") + "' 2>/dev/null || echo 0)\n"
                            "cat '" + dir.path("stderr") + "' >&2 2>/dev/null\n"
                            "[ \"$status\" = 0 ] && echo enabled > '" + dir.path("state") + "'\n"
                            "exit $status\n");
        units = dir.path("units");
        root = dir.path("root");
        QDir().mkpath(units);
        QDir().mkpath(root);
    }
    void state(const QByteArray& text) const { dir.write("state", text + "\n"); }
    void carryUnits() const
    {
        ScriptDir::write(units + "/app.tavlin.power.socket");
        ScriptDir::write(units + "/app.tavlin.power.service");
    }
    ServiceManager::Environment environment(bool installed = true) const
    {
        return {"app.tavlin.power", systemctl, root, units, installed};
    }
};

} // namespace

TEST(ServiceManager, StateMapping)
{
    using S = ServiceControl::State;
    struct Case {
        const char* answer;
        bool carries;
        S expected;
    };
    const Case cases[] = {
        {"enabled", true, S::enabled},     {"enabled", false, S::enabled},
        {"disabled", true, S::notRegistered}, {"not-found", true, S::notRegistered},
        {"not-found", false, S::unavailable}, {"", false, S::unavailable},
        {"masked", true, S::unavailable},  {"static", true, S::unavailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceManager::stateFor(c.answer, c.carries), c.expected) << c.answer << " " << c.carries;
}

TEST(ServiceManager, RefreshAssignsOnlyRealChangesAndFindsLegacyFiles)
{
    Tools tools;
    AdminScript admin(tools.pkexec);
    tools.carryUnits();
    tools.state("disabled");
    ServiceManager manager(tools.environment(), admin);
    EXPECT_EQ(manager.state(), ServiceControl::State::notRegistered);
    QSignalSpy states(&manager, &ServiceManager::stateChanged);
    QSignalSpy legacy(&manager, &ServiceManager::legacyInstalledChanged);
    manager.refresh();
    manager.refresh();
    EXPECT_EQ(states.count(), 0);

    tools.state("enabled");
    manager.refresh();
    EXPECT_EQ(manager.state(), ServiceControl::State::enabled);
    EXPECT_EQ(states.count(), 1);

    // Only the old tool left on disk still counts.
    QDir().mkpath(tools.root + "/usr/local/libexec");
    ScriptDir::write(tools.root + "/usr/local/libexec/app.tavlin.power");
    manager.refresh();
    EXPECT_TRUE(manager.legacyInstalled());
    EXPECT_EQ(legacy.count(), 1);

    Tools bare;
    bare.state("not-found");
    ServiceManager notInstalled(bare.environment(false), admin);
    EXPECT_EQ(notInstalled.state(), ServiceControl::State::unavailable) << "a copy that is not installed";
}

TEST(ServiceManager, LegacyRemovalScript)
{
    Tools tools;
    AdminScript admin(tools.pkexec);
    ServiceManager manager(tools.environment(), admin);
    EXPECT_EQ(manager.legacyRemoval().toStdString(),
              "set -eu\n"
              "if /usr/bin/systemctl is-enabled app.tavlin.power.service >/dev/null 2>&1 && [ -e "
              "'/etc/systemd/system/app.tavlin.power.service' ]; then\n"
              "    /usr/bin/systemctl disable --now 'app.tavlin.power.service' || true\n"
              "fi\n"
              "/bin/rm -f '/etc/systemd/system/app.tavlin.power.service' '/usr/local/libexec/app.tavlin.power'");
}

TEST(ServiceManager, Enable)
{
    Translations::install("uk");
    {
        Tools tools;
        tools.carryUnits();
        tools.state("disabled");
        AdminScript admin(tools.pkexec);
        ServiceManager manager(tools.environment(), admin);
        EXPECT_EQ(await(manager.enable()), std::nullopt);
        EXPECT_EQ(manager.state(), ServiceControl::State::enabled);
        const QStringList args = QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(args.size(), 3);
        EXPECT_EQ(args[0], "/bin/sh");
        EXPECT_EQ(args[1], "-c");
        EXPECT_EQ(args[2], manager.enableCommand()) << "the command travels as one argument";
        EXPECT_TRUE(args[2].contains("enable --now '" + tools.units + "/app.tavlin.power.socket'"));
    }
    {
        Tools tools;
        tools.carryUnits();
        tools.state("disabled");
        QDir().mkpath(tools.root + "/etc/systemd/system");
        ScriptDir::write(tools.root + "/etc/systemd/system/app.tavlin.power.service");
        AdminScript admin(tools.pkexec);
        ServiceManager manager(tools.environment(), admin);
        EXPECT_EQ(await(manager.enable()), ServiceFailure::legacyService());
        EXPECT_TRUE(tools.dir.read("pkexec.args").isEmpty()) << "nothing is registered";
    }
    {
        Tools tools;
        tools.state("not-found");
        AdminScript admin(tools.pkexec);
        ServiceManager manager(tools.environment(false), admin);
        const auto failure = await(manager.enable());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(),
                  QString::fromUtf8("У цій копії Tavlin немає служби. Встановіть Tavlin із пакета й відкрийте встановлену програму."));
    }
}

TEST(AdminScript, Outcomes)
{
    Translations::install("uk");
    struct Case {
        const char* name;
        const char* status;
        const char* stderrText;
        std::optional<ServiceFailure> expected;
    };
    const Case cases[] = {
        {"success", "0", "", std::nullopt},
        {"dismissed prompt", "126", "", ServiceFailure::cancelled()},
        {"failure with text", "1", "  permission denied\n\n", ServiceFailure::failed("permission denied")},
        {"silent failure", "127", " \n \n", ServiceFailure::failed(QString::fromUtf8("Система не дозволила цю дію."))},
    };
    for (const Case& c : cases) {
        Tools tools;
        tools.dir.write("status", c.status);
        tools.dir.write("stderr", c.stderrText);
        AdminScript admin(tools.pkexec);
        EXPECT_EQ(await(admin.run("echo 'a \"quoted\" \\ line'\necho two")), c.expected) << c.name;
        const QStringList args = QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n');
        EXPECT_EQ(args.mid(2, 2).join('\n'), "echo 'a \"quoted\" \\ line'\necho two") << "passed unchanged";
    }
    AdminScript missing("/nonexistent/pkexec");
    const auto failure = await(missing.run("true"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), ServiceFailure::Kind::failed);
    EXPECT_FALSE(failure->description().isEmpty());
}

TEST(ServiceManager, DisableUnregistersWithAdministratorRights)
{
    Tools tools;
    tools.carryUnits();
    tools.state("enabled");
    AdminScript admin(tools.pkexec);
    ServiceManager manager(tools.environment(), admin);
    ASSERT_EQ(manager.state(), ServiceControl::State::enabled);
    tools.dir.write("status", "1");
    tools.dir.write("stderr", "Unit is busy.");
    const auto failure = await(manager.disable());
    EXPECT_EQ(failure, ServiceFailure::failed("Unit is busy."));
    const QStringList args = QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[2], "/usr/bin/systemctl disable --now 'app.tavlin.power.socket' && /usr/bin/systemctl stop "
                       "'app.tavlin.power.service'");
}

TEST(PowerSourceMonitor, StaysSilentOrListensWithoutFailing)
{
    int changes = 0;
    PowerSourceMonitor monitor([&] { ++changes; });
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0) << "nothing changed, nothing reported";
}
