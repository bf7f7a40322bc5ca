#include "AwaitTask.h"
#include "ScriptDir.h"

#include "../daemon/FixtureRoot.h"

#include "admin/AdminVerbs.h"
#include "registration/AdminScript.h"
#include "power/PowerSourceMonitor.h"
#include "registration/ServiceManager.h"
#include "Translations.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

using namespace tavlin;
using tavlin::testing::await;
using tavlin::testing::FixtureRoot;
using tavlin::testing::ScriptDir;

namespace {

// Stand-ins: systemctl answers is-enabled from a file; pkexec records its arguments, runs
// the command when told to succeed, and otherwise exits with the status and text it is given.
// Systemd's manager is out of reach (a bus that is not connected), so the tool is asked.
struct Tools {
    ScriptDir dir;
    QString systemctl;
    QString pkexec;
    QString root;

    Tools()
    {
        // Any verb but is-enabled ends with status 3. Without a state file nothing is printed and
        // the status is 1, which stands for a unit systemctl does not know.
        systemctl = dir.script("systemctl", "[ \"$1\" = is-enabled ] || exit 3\ncat '" + dir.path("state") + "' 2>/dev/null || exit 1\n");
        // Arguments are written one to a line so that a test can split them, and each call
        // replaces the record of the last. A missing status file counts as 0. Status 0 also writes
        // `enabled` into the state file whatever the verb was, so the manager's next read finds
        // the unit enabled.
        pkexec = dir.script("pkexec",
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir.path("pkexec.args") + "'\n"
                            "status=$(cat '" + dir.path("status") + "' 2>/dev/null || echo 0)\n"
                            "cat '" + dir.path("stderr") + "' >&2 2>/dev/null\n"
                            "[ \"$status\" = 0 ] && echo enabled > '" + dir.path("state") + "'\n"
                            "exit $status\n");
        root = dir.path("root");
        QDir().mkpath(root);
    }
    void state(const QByteArray& text) const { dir.write("state", text + "\n"); }
    QString units() const { return root + "/usr/lib/systemd/system"; }
    // The files belong to whoever runs the test, so they are root-owned units only when the test
    // runs as root.
    void carryUnits() const
    {
        QDir().mkpath(units());
        ScriptDir::write(units() + "/app.tavlin.power.socket");
        ScriptDir::write(units() + "/app.tavlin.power.service");
    }
    ServiceManager::Environment environment(bool installed = true) const
    {
        ServiceManager::Environment env;
        env.service = "app.tavlin.power";
        env.prefix = "/usr";
        env.installed = installed;
        env.root = root;
        env.systemctl = systemctl;
        env.bus = QDBusConnection(QStringLiteral("not connected"));
        return env;
    }
};

// A manager whose first read is over.
struct Manager {
    ServiceManager manager;
    Manager(ServiceManager::Environment env, AdminRunner& admin) : manager(std::move(env), admin)
    {
        await(manager.reload());
    }
    ServiceManager* operator->() { return &manager; }
};

// Where the root helper lives; the stand-ins of pkexec never run it.
const QString helper = QStringLiteral("/usr/libexec/tavlin/tavlin-admin");

// QFileInfo::exists follows links and says no to a dangling one, so links are asked about
// separately. An absolute link that makes sense only inside the temporary root still counts as
// present.
bool exists(const QString& file)
{
    return QFileInfo(file).exists() || QFileInfo(file).isSymLink();
}

} // namespace

TEST(ServiceManager, StateMapping)
{
    using S = ServiceControl::State;
    struct Case {
        const char* answer;
        bool carries;
        S expected;
    };
    // `carries` says whether this copy brings usable units. It decides the `not-found` answer:
    // notRegistered with units, unavailable without. `enabled` holds either way, while `masked`
    // and `static` are unavailable even with units.
    const Case cases[] = {
        {"enabled", true, S::enabled},     {"enabled", false, S::enabled},
        {"disabled", true, S::notRegistered}, {"not-found", true, S::notRegistered},
        {"not-found", false, S::unavailable}, {"", false, S::unavailable},
        {"masked", true, S::unavailable},  {"static", true, S::unavailable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceManager::stateFor(c.answer, c.carries), c.expected) << c.answer << " " << c.carries;
}

TEST(ServiceManager, AMissingUnitIsNotRegisteredOnlyWhereSystemdFindsRootOwnedUnits)
{
    using S = ServiceControl::State;
    struct Case {
        const char* name;
        // Runs after the environment is filled in and before the manager is built, so a case may
        // change the prefix or `installed` as well as the files.
        std::function<void(Tools&, ServiceManager::Environment&)> make;
        S expected;
    };
    // Replaces the whole mode rather than adding to it: with WriteOther the file ends up as 0606.
    const auto mode = [](const QString& file, QFileDevice::Permissions extra) {
        QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | extra);
    };
    const Case cases[] = {
        {"root-owned units in /usr", [](Tools& t, auto&) { t.carryUnits(); }, S::notRegistered},
        {"root-owned units in /usr/local",
         [](Tools& t, auto& env) {
             env.prefix = "/usr/local";
             QDir().mkpath(t.root + "/usr/local/lib/systemd/system");
             ScriptDir::write(t.root + "/usr/local/lib/systemd/system/app.tavlin.power.socket");
             ScriptDir::write(t.root + "/usr/local/lib/systemd/system/app.tavlin.power.service");
         },
         S::notRegistered},
        {"no units", [](Tools&, auto&) {}, S::unavailable},
        {"only the socket", [](Tools& t, auto&) { t.carryUnits(); QFile::remove(t.units() + "/app.tavlin.power.service"); }, S::unavailable},
        {"a unit others may change",
         [&](Tools& t, auto&) { t.carryUnits(); mode(t.units() + "/app.tavlin.power.service", QFileDevice::WriteOther); },
         S::unavailable},
        {"a unit of an ordinary user",
         [](Tools& t, auto&) {
             t.carryUnits();
             // Giving a file to another user needs root. A failed ASSERT here leaves only this
             // lambda; the loop below still goes on to check the state.
             ASSERT_EQ(::chown(QFile::encodeName(t.units() + "/app.tavlin.power.socket").constData(), 65534, 65534), 0);
         },
         S::unavailable},
        {"a prefix systemd does not search",
         [](Tools& t, auto& env) {
             env.prefix = "/opt/tavlin";
             QDir().mkpath(t.root + "/opt/tavlin/lib/systemd/system");
             ScriptDir::write(t.root + "/opt/tavlin/lib/systemd/system/app.tavlin.power.socket");
             ScriptDir::write(t.root + "/opt/tavlin/lib/systemd/system/app.tavlin.power.service");
         },
         S::unavailable},
        {"units where the copies before them lay",
         [](Tools& t, auto&) {
             QDir().mkpath(t.root + "/usr/share/tavlin/systemd");
             ScriptDir::write(t.root + "/usr/share/tavlin/systemd/app.tavlin.power.socket");
             ScriptDir::write(t.root + "/usr/share/tavlin/systemd/app.tavlin.power.service");
         },
         S::unavailable},
        {"a copy that is not installed", [](Tools& t, auto& env) { t.carryUnits(); env.installed = false; }, S::unavailable},
    };
    if (::geteuid() != 0)
        GTEST_SKIP() << "file ownership needs root";
    for (const Case& c : cases) {
        Tools tools;
        AdminScript admin(tools.pkexec, helper);
        auto env = tools.environment();
        c.make(tools, env);
        Manager manager(env, admin); // systemctl prints nothing: no such unit
        EXPECT_EQ(manager->state(), c.expected) << c.name;
    }
}

TEST(ServiceManager, RefreshAssignsOnlyRealChangesAndFindsLegacyFiles)
{
    Tools tools;
    AdminScript admin(tools.pkexec, helper);
    tools.carryUnits();
    tools.state("disabled");
    Manager manager(tools.environment(), admin);
    EXPECT_EQ(manager->state(), ServiceControl::State::notRegistered);
    // The spies are attached after the first read, so its own change is not counted. Two reloads
    // with the same answer must leave the count at 0, and the switch to `enabled` brings it to 1.
    QSignalSpy states(&manager.manager, &ServiceManager::stateChanged);
    QSignalSpy legacy(&manager.manager, &ServiceManager::legacyInstalledChanged);
    await(manager->reload());
    await(manager->reload());
    EXPECT_EQ(states.count(), 0);

    tools.state("enabled");
    await(manager->reload());
    EXPECT_EQ(manager->state(), ServiceControl::State::enabled);
    EXPECT_EQ(states.count(), 1);

    // Only the old tool left on disk still counts.
    QDir().mkpath(tools.root + "/usr/local/libexec");
    ScriptDir::write(tools.root + "/usr/local/libexec/app.tavlin.power");
    await(manager->reload());
    EXPECT_TRUE(manager->legacyInstalled());
    EXPECT_EQ(legacy.count(), 1);
}

// The application and the root helper judge the old path by the same rule: what the
// application reports as the 1.x service, the helper's removal takes away (and nothing else),
// after which the application reports nothing.
TEST(ServiceManager, WhatCountsAsTheOldServiceAndWhatItsRemovalTakes)
{
    struct Case {
        const char* name;
        const char* prefix;
        std::function<void(const FixtureRoot&)> make;
        bool legacy;
    };
    const std::string unit = "etc/systemd/system/app.tavlin.power.service";
    // The returned function runs long after this call has ended, so it copies `execStart` and
    // `unit`; a reference to the parameter would dangle by then.
    const auto unitFile = [&](const std::string& execStart) {
        return [=](const FixtureRoot& r) { r.write(unit, "[Service]\nType=simple\nExecStart=" + execStart + "\n"); };
    };
    // Absolute targets are meant inside the fixture root, not on the machine running the test.
    // That is why a link to /usr/lib/systemd/system can lead to our unit in one case and nowhere
    // in another.
    const auto link = [&](const std::string& target) { return [=](const FixtureRoot& r) { r.link(unit, target); }; };
    // A unit file is ours when the ExecStart in force under [Service] names this copy's own
    // program, once quotes, a leading `-` and arguments are set aside. For example
    // `'-/usr/libexec/tavlin/TavlinPower' -v` gives /usr/libexec/tavlin/TavlinPower, which is ours
    // for the prefix /usr. The same path seen from the prefix /usr/local is not, so there the unit
    // counts as old.
    const Case cases[] = {
        {"the old daemon's unit", "/usr", unitFile("/usr/local/libexec/app.tavlin.power"), true},
        {"a copy of our unit, edited by the administrator", "/usr", unitFile("-/usr/libexec/tavlin/TavlinPower --flag"), false},
        {"a copy of our unit with its program in double quotes", "/usr", unitFile("\"/usr/libexec/tavlin/TavlinPower\""), false},
        {"a copy of our unit with its prefix inside single quotes", "/usr", unitFile("'-/usr/libexec/tavlin/TavlinPower' -v"), false},
        {"a copy of our unit written with blanks around '='", "/usr",
         [&](const FixtureRoot& r) { r.write(unit, "[Service]\nExecStart = /usr/libexec/tavlin/TavlinPower\n"); }, false},
        {"our program named only outside [Service]", "/usr",
         [&](const FixtureRoot& r) {
             r.write(unit, "[Unit]\nExecStart=/usr/libexec/tavlin/TavlinPower\n[Service]\nExecStart=/usr/local/libexec/app.tavlin.power\n");
         },
         true},
        {"our program cleared by an empty ExecStart", "/usr",
         [&](const FixtureRoot& r) {
             // As in systemd, an empty ExecStart drops the commands set before it. Only the old
             // program's line is left, so the unit counts as old although our program is named
             // first.
             r.write(unit, "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\nExecStart=\nExecStart=/usr/local/libexec/app.tavlin.power\n");
         },
         true},
        {"a copy of our unit that only root may read", "/usr",
         [&](const FixtureRoot& r) {
             unitFile("/usr/libexec/tavlin/TavlinPower")(r);
             // An ordinary user cannot read this file, but root can. The answer has to be the same
             // for both, or the application and the root helper would disagree about the same
             // unit.
             std::filesystem::permissions(r / unit, std::filesystem::perms(0600));
         },
         true},
        {"the /usr/local copy's own unit, quoted", "/usr/local", unitFile("\"/usr/local/libexec/tavlin/TavlinPower\""), false},
        {"the /usr copy's unit, seen from the /usr/local copy", "/usr/local", unitFile("/usr/libexec/tavlin/TavlinPower"), true},
        {"the link an earlier copy of ours made", "/usr", link("/usr/share/tavlin/systemd/app.tavlin.power.service"), false},
        {"a link to our installed units", "/usr", link("/usr/lib/systemd/system/app.tavlin.power.service"), false},
        {"a relative link to our installed units", "/usr", link("../../../usr/lib/systemd/system/app.tavlin.power.service"), false},
        {"a link through /lib to our installed units", "/usr", link("/lib/systemd/system/app.tavlin.power.service"), false},
        {"a link elsewhere", "/usr", link("/opt/old/app.tavlin.power.service"), true},
        {"a link elsewhere to a unit of ours", "/usr", link("/opt/mine/app.tavlin.power.service"), false},
        {"a link into our units that leads nowhere", "/usr", link("/usr/lib/systemd/system/gone.service"), true},
        {"a link into /lib that leads nowhere, for a /usr/local copy", "/usr/local",
         link("/lib/systemd/system/app.tavlin.power.service"), true},
        {"a mask", "/usr", link("/dev/null"), false},
        {"only the old program", "/usr",
         [](const FixtureRoot& r) { r.write("usr/local/libexec/app.tavlin.power", "old daemon\n"); }, true},
        {"only a dangling link where the old program was", "/usr",
         [](const FixtureRoot& r) { r.link("usr/local/libexec/app.tavlin.power", "/nowhere"); }, true},
    };
    for (const Case& c : cases) {
        FixtureRoot root;
        // This copy's units where systemd finds them; /lib is /usr/lib, as on Debian.
        for (const std::string prefix : {"usr", "usr/local"})
            root.write(prefix + "/lib/systemd/system/app.tavlin.power.service",
                       "[Service]\nExecStart=/" + prefix + "/libexec/tavlin/TavlinPower\n");
        root.write("usr/share/tavlin/systemd/app.tavlin.power.service", "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\n");
        // This unit and the next differ only in the program they start. A link to either lies
        // outside our directories, so it is judged by the unit it leads to: the first is old, the
        // second ours.
        root.write("opt/old/app.tavlin.power.service", "[Service]\nExecStart=/opt/old/daemon\n");
        root.write("opt/mine/app.tavlin.power.service", "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\n");
        root.link("lib", "usr/lib");
        c.make(root);
        // symlink_status does not follow the link, so a mask or a dangling link is recorded as a
        // link. Where the case makes no unit, it says that nothing exists.
        const auto before = std::filesystem::symlink_status(root / unit);

        Tools tools;
        AdminScript admin(tools.pkexec, helper);
        auto env = tools.environment();
        env.prefix = c.prefix;
        // Replaces the root that `Tools` made, so that the manager and the helper below judge the
        // same tree.
        env.root = QString::fromStdString(root.str());
        Manager manager(env, admin);
        EXPECT_EQ(manager->legacyInstalled(), c.legacy) << c.name;

        admin::HelperEnvironment helperEnv;
        helperEnv.installation = {c.prefix, "app.tavlin.power"};
        helperEnv.root = root.str();
        // This has the same name as the manager's systemctl and so overwrites that script. From
        // here on, calls from the helper and from the manager both go to the log, and nothing is
        // printed in answer.
        helperEnv.systemctl = tools.dir.script("systemctl", "printf '%s\\n' \"$*\" >> '" + tools.dir.path("systemctl.log") + "'").toStdString();
        // The verb must report `done` in every case, also where there is nothing old to remove.
        EXPECT_EQ(admin::runVerb("remove-legacy-service", helperEnv), admin::HelperStatus::done) << c.name;
        // Read before the reload, because the manager asks the same script and would add a line of
        // its own to the log.
        const QString calls = QString::fromUtf8(tools.dir.read("systemctl.log"));
        await(manager->reload());
        EXPECT_FALSE(manager->legacyInstalled()) << c.name << ": the problem is gone after the removal";
        if (c.legacy) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / "usr/local/libexec/app.tavlin.power")))
                << c.name;
            // Where only the old program was left there was no unit to begin with, so neither its
            // removal nor the systemctl calls are checked.
            if (std::filesystem::exists(before)) {
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(root / unit))) << c.name;
                EXPECT_EQ(calls, "disable --now app.tavlin.power.service\ndaemon-reload\n") << c.name;
            }
        } else {
            // Compares the kind of entry, not its content: a mask must still be a link and an
            // edited copy still a regular file.
            EXPECT_EQ(std::filesystem::symlink_status(root / unit).type(), before.type()) << c.name << ": left alone";
            EXPECT_EQ(calls, "") << c.name;
        }
        for (const std::string prefix : {"usr", "usr/local"})
            EXPECT_TRUE(std::filesystem::exists(root / (prefix + "/lib/systemd/system/app.tavlin.power.service")))
                << c.name << ": our units stay";
    }
}

TEST(ServiceManager, Enable)
{
    // One failure below is compared with its Ukrainian text, so the language has to be fixed
    // first.
    Translations::install("uk");
    {
        Tools tools;
        tools.carryUnits();
        tools.state("disabled");
        AdminScript admin(tools.pkexec, helper);
        Manager manager(tools.environment(), admin);
        EXPECT_EQ(await(manager->enable()), std::nullopt);
        EXPECT_EQ(manager->state(), ServiceControl::State::enabled);
        const QStringList args = QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(args, (QStringList{helper, "enable-service"})) << "the helper and its verb, nothing else";
    }
    {
        Tools tools;
        tools.carryUnits();
        tools.state("disabled");
        QDir().mkpath(tools.root + "/etc/systemd/system");
        // An empty unit names no program of ours, so it counts as the old service. `enable` has to
        // refuse before it asks for rights, which shows in pkexec.args never being written.
        ScriptDir::write(tools.root + "/etc/systemd/system/app.tavlin.power.service");
        AdminScript admin(tools.pkexec, helper);
        Manager manager(tools.environment(), admin);
        EXPECT_EQ(await(manager->enable()), ServiceFailure::legacyService());
        EXPECT_TRUE(tools.dir.read("pkexec.args").isEmpty()) << "nothing is registered";
    }
    {
        Tools tools;
        AdminScript admin(tools.pkexec, helper);
        // Built as a copy that is not installed, so `enable` has to fail with a message that tells
        // the user what to do instead.
        Manager manager(tools.environment(false), admin);
        const auto failure = await(manager->enable());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->description(),
                  QString::fromUtf8("У цій копії Tavlin немає служби. Встановіть Tavlin із пакета й відкрийте встановлену програму."));
    }
}

namespace {

// An administrator prompt that stays open until the test answers it.
class WaitingAdmin final : public AdminRunner {
public:
    // Null until the manager asks for rights, which is how a test sees that the prompt is open.
    // Finishing it lets `run` go on and report success.
    std::shared_ptr<Once<bool>> prompt;
    QCoro::Task<std::optional<ServiceFailure>> run(AdminAction) override
    {
        prompt = std::make_shared<Once<bool>>();
        Once<bool>::Awaiter answered{prompt};
        co_await answered;
        co_return std::nullopt;
    }
};

// For managers that should never ask for rights. The object is static, so it outlives any manager
// that refers to it.
AdminRunner& admin0()
{
    static WaitingAdmin unused;
    return unused;
}

// Runs the event loop until the condition holds or 10 s have passed. The condition is asked once
// more at the end, so a timeout comes back as false while success in the last round still counts.
bool until(const std::function<bool()>& condition)
{
    QElapsedTimer watchdog;
    watchdog.start();
    while (!condition() && watchdog.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

} // namespace

TEST(ServiceManager, AManagerGoneDuringThePasswordPromptIsNotResumedInto)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a registrable copy carries root-owned units";
    Tools tools;
    tools.carryUnits();
    tools.state("disabled");
    WaitingAdmin admin;
    auto manager = std::make_unique<ServiceManager>(tools.environment(), admin);
    await(manager->reload());
    ASSERT_EQ(manager->state(), ServiceControl::State::notRegistered);
    // The outer optional is empty while the task runs. The inner one is what `enable` returns,
    // where nullopt means success, so `has_value()` on the outer asks only whether the task has
    // ended.
    std::optional<std::optional<ServiceFailure>> result;
    auto enabling = tavlin::testing::detail::keep(manager->enable(), result);
    ASSERT_TRUE(until([&] { return admin.prompt != nullptr; }));
    // The manager is destroyed while `enable` is suspended at the prompt. Answering afterwards
    // resumes the waiting task, which must then end without touching the manager's members.
    // `admin` is declared before the manager and is still alive here.
    manager.reset();
    admin.prompt->finish(true);
    EXPECT_TRUE(until([&] { return result.has_value(); })) << "the task ends";
}

TEST(ServiceManager, AWatchingManagerReadsAgainOnlyWhenTheUnitDirectoriesChange)
{
    Tools tools;
    tools.state("disabled");
    const QString calls = tools.dir.path("calls");
    ServiceManager::Environment env = tools.environment();
    env.systemctl = tools.dir.script("counting-systemctl",
                                     "echo x >> '" + calls + "'\nexec '" + tools.systemctl + "' \"$@\"\n");
    env.watchUnits = true;
    // Made before the manager, so that the directory is already there to be watched when it
    // starts.
    QDir().mkpath(tools.root + "/etc/systemd/system");
    const auto count = [&] { return tools.dir.read("calls").count('x'); };
    ServiceManager manager(env, admin0());
    await(manager.reload()); // joins the first read
    ASSERT_EQ(count(), 1);
    // The tool answers `disabled`, but this copy carries no units that could be registered, so the
    // state is unavailable rather than notRegistered.
    ASSERT_EQ(manager.state(), ServiceControl::State::unavailable);
    for (int tick = 0; tick < 5; ++tick) {
        // A refresh may be called on every tick, so with nothing changed it must not start a
        // process. The count has to stay at 1 through all five rounds.
        manager.refresh();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(count(), 1) << "nothing changed: nothing is asked";

    // Enabling links the socket below /etc.
    tools.state("enabled");
    // The new answer is written before this directory is made. The state file lies outside the
    // unit directories, so it is the new directory that sets off the read, and the answer must be
    // in place by then.
    QDir().mkpath(tools.root + "/etc/systemd/system/sockets.target.wants");
    EXPECT_TRUE(until([&] { return manager.state() == ServiceControl::State::enabled; })) << "without a refresh";
    // A lower bound, because one change on disk may lead to more than one read.
    EXPECT_GE(count(), 2);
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
    // Status 126 alone does not mean a dismissed prompt: it takes pkexec's own text as well,
    // otherwise it is an ordinary failure. The error text is trimmed at both ends but kept inside,
    // so `  permission denied` with its newlines becomes `permission denied`. Text made of blanks
    // only gives way to a translated sentence.
    const Case cases[] = {
        {"success", "0", "", std::nullopt},
        {"dismissed prompt", "126", "Error executing command as another user: Request dismissed\n", ServiceFailure::cancelled()},
        {"126 from anything but pkexec's prompt", "126", "tavlin-admin: something\n", ServiceFailure::failed("tavlin-admin: something")},
        {"pkexec refuses", "127", "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n",
         ServiceFailure::failed("Error executing command as another user: Not authorized\n\nThis incident has been reported.")},
        {"failure with text", "1", "  permission denied\n\n", ServiceFailure::failed("permission denied")},
        {"silent failure", "127", " \n \n", ServiceFailure::failed(QString::fromUtf8("Система не дозволила цю дію."))},
    };
    for (const Case& c : cases) {
        Tools tools;
        tools.dir.write("status", c.status);
        tools.dir.write("stderr", c.stderrText);
        AdminScript admin(tools.pkexec, helper);
        EXPECT_EQ(await(admin.run(AdminAction::restoreSleep)), c.expected) << c.name;
        const QStringList args = QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(args, (QStringList{helper, "restore-sleep"}));
    }
    // A program that cannot be started must also end as a failure with some text. The wording is
    // not compared, only that it is there.
    AdminScript missing("/nonexistent/pkexec", helper);
    const auto failure = await(missing.run(AdminAction::restoreSleep));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), ServiceFailure::Kind::failed);
    EXPECT_FALSE(failure->description().isEmpty());
}

TEST(ServiceManager, DisableUnregistersWithAdministratorRights)
{
    Tools tools;
    tools.carryUnits();
    tools.state("enabled");
    AdminScript admin(tools.pkexec, helper);
    Manager manager(tools.environment(), admin);
    ASSERT_EQ(manager->state(), ServiceControl::State::enabled);
    tools.dir.write("status", "1");
    tools.dir.write("stderr", "Unit is busy.");
    const auto failure = await(manager->disable());
    EXPECT_EQ(failure, ServiceFailure::failed("Unit is busy."));
    const QStringList args = QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args, (QStringList{helper, "disable-service"}));

    tools.dir.write("status", "126");
    tools.dir.write("stderr", "Error executing command as another user: Request dismissed\n");
    // Removal goes through the same prompt and reports a dismissal the same way. pkexec.args was
    // written anew, so it holds only this call's verb.
    EXPECT_EQ(await(manager->removeLegacy()), ServiceFailure::cancelled());
    EXPECT_EQ(QString::fromUtf8(tools.dir.read("pkexec.args")).split('\n', Qt::SkipEmptyParts),
              (QStringList{helper, "remove-legacy-service"}));
}

// The real systemctl on a temporary root. Nothing runs there, so the stand-in drops --now: the
// files systemctl writes and reads are the ones it would write on a booted machine. pkexec's
// stand-in runs the helper; the helper's stand-in does its enabling and disabling there.
struct RealSystemctl {
    ScriptDir dir;
    FixtureRoot root;
    QString systemctl;
    QString pkexec;
    QString helper;

    RealSystemctl()
    {
        // The loop goes over the original arguments while each round shifts one off the front and
        // puts it back at the end unless it is `--now`, which keeps the order. `enable --now x`
        // becomes `--now x enable`, then `x enable`, then `enable x`.
        systemctl = dir.script("systemctl", "for a do shift; [ \"$a\" = --now ] || set -- \"$@\" \"$a\"; done\n"
                                            "exec /usr/bin/systemctl --root='" + QString::fromStdString(root.str()) + "' \"$@\"\n");
        // The first argument is the helper's path, so this runs the helper directly and passes its
        // exit status on.
        pkexec = dir.script("pkexec", "exec \"$@\"\n");
        // Knows only the two verbs that switch the socket and ends with status 2 for others.
        // Removing the old service is therefore done by hand in the test.
        helper = dir.script("tavlin-admin", "case $1 in\n"
                                            "enable-service) exec '" + systemctl + "' enable --now app.tavlin.power.socket ;;\n"
                                            "disable-service) exec '" + systemctl + "' disable --now app.tavlin.power.socket ;;\n"
                                            "*) exit 2 ;;\nesac\n");
        root.write("usr/lib/systemd/system/sockets.target", "[Unit]\nDescription=Sockets\n");
        root.write("usr/lib/systemd/system/multi-user.target", "[Unit]\nDescription=Multi-user\n");
        root.write("usr/lib/systemd/system/app.tavlin.power.socket",
                   "[Socket]\nListenStream=/run/app.tavlin.power.sock\n[Install]\nWantedBy=sockets.target\n");
        root.write("usr/lib/systemd/system/app.tavlin.power.service",
                   "[Unit]\nRequires=app.tavlin.power.socket\n[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\n");
        // The copy before this one kept its units here and linked them into systemd.
        root.write("usr/share/tavlin/systemd/app.tavlin.power.service",
                   "[Service]\nExecStart=/usr/libexec/tavlin/TavlinPower\n");
        std::filesystem::create_directories(root / "etc/systemd/system");
    }
    QString at(const std::string& relative) const { return QString::fromStdString((root / relative).string()); }
    ServiceManager::Environment environment() const
    {
        ServiceManager::Environment env;
        env.service = "app.tavlin.power";
        env.prefix = "/usr";
        env.installed = true;
        env.root = QString::fromStdString(root.str());
        env.systemctl = systemctl;
        env.bus = QDBusConnection(QStringLiteral("not connected"));
        return env;
    }
    // Runs the real systemctl on the root, as an administrator would.
    int run(const QStringList& arguments) const
    {
        return QProcess::execute("/usr/bin/systemctl", QStringList{"--quiet", "--root=" + QString::fromStdString(root.str())} + arguments);
    }
};

TEST(ServiceManager, NothingOfOursIsTakenForTheOldServiceUnderTheRealSystemctl)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "root-owned units need root";
    using S = ServiceControl::State;
    RealSystemctl sys;
    AdminScript admin(sys.pkexec, sys.helper);
    Manager manager(sys.environment(), admin);
    // systemctl makes this link on enabling and takes it away on disabling, so it shows on disk
    // what the manager reports as its state.
    const QString wants = sys.at("etc/systemd/system/sockets.target.wants/app.tavlin.power.socket");
    const QString ourSocket = sys.at("usr/lib/systemd/system/app.tavlin.power.socket");
    const QString ourService = sys.at("usr/lib/systemd/system/app.tavlin.power.service");
    const QString legacyUnit = sys.at("etc/systemd/system/app.tavlin.power.service");
    EXPECT_EQ(manager->state(), S::notRegistered);

    EXPECT_EQ(await(manager->enable()), std::nullopt);
    EXPECT_EQ(manager->state(), S::enabled);
    EXPECT_TRUE(exists(wants));
    EXPECT_FALSE(exists(legacyUnit)) << "nothing is placed at the old service's path";
    EXPECT_FALSE(manager->legacyInstalled());

    EXPECT_EQ(await(manager->disable()), std::nullopt);
    EXPECT_EQ(manager->state(), S::notRegistered);
    EXPECT_FALSE(exists(wants));

    // Enabled a second time, so that the steps below start from a socket that is on and can show
    // that it stays on.
    EXPECT_EQ(await(manager->enable()), std::nullopt);
    EXPECT_EQ(manager->state(), S::enabled);

    // The link the copy before this one made is ours too.
    ASSERT_EQ(sys.run({"link", "/usr/share/tavlin/systemd/app.tavlin.power.service"}), 0);
    await(manager->reload());
    EXPECT_FALSE(manager->legacyInstalled());
    EXPECT_EQ(manager->state(), S::enabled);
    // The old daemon's unit is written to this same path next. With the link still there, an
    // ordinary write could land in the file it points to.
    QFile::remove(legacyUnit);

    // The real 1.x daemon, enabled the old way, is found, blocks enabling, and goes.
    sys.root.write("etc/systemd/system/app.tavlin.power.service",
                   "[Service]\nExecStart=/usr/local/libexec/app.tavlin.power\n[Install]\nWantedBy=multi-user.target\n");
    sys.root.write("usr/local/libexec/app.tavlin.power", "old daemon\n");
    ASSERT_EQ(sys.run({"enable", "app.tavlin.power.service"}), 0);
    await(manager->reload());
    EXPECT_TRUE(manager->legacyInstalled());
    // The socket is still enabled at this point, yet the old service alone is enough for `enable`
    // to refuse.
    EXPECT_EQ(await(manager->enable()), ServiceFailure::legacyService());
    // Gone as the helper removes it (tried for real in the box tests): then enabling works.
    ASSERT_EQ(sys.run({"disable", "app.tavlin.power.service"}), 0);
    // Disabling takes away only the link below multi-user.target.wants. The unit file and the
    // program each count as the old service by themselves, so both have to go before the reload.
    QFile::remove(legacyUnit);
    QFile::remove(sys.at("usr/local/libexec/app.tavlin.power"));
    await(manager->reload());
    EXPECT_FALSE(manager->legacyInstalled());
    EXPECT_FALSE(exists(sys.at("etc/systemd/system/multi-user.target.wants/app.tavlin.power.service")));
    EXPECT_TRUE(exists(ourSocket) && exists(ourService) && exists(wants)) << "our socket stays enabled";
    EXPECT_EQ(await(manager->enable()), std::nullopt);
    EXPECT_EQ(manager->state(), S::enabled);
}

TEST(PowerSourceMonitor, StaysSilentOrListensWithoutFailing)
{
    int changes = 0;
    PowerSourceMonitor monitor([&] { ++changes; });
    // Handles what is already pending, so a report that the monitor queued while being built would
    // be counted here.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0) << "nothing changed, nothing reported";
}
