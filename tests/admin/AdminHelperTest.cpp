/*
 * Runs a helper built for an awkward prefix as a real child process and checks its exit status,
 * the systemctl calls it makes and the files it leaves or removes. A fixture lays out a root
 * directory and a shell script in place of systemctl; the script logs what it was given, and the
 * tests compare that log word for word. The prefix contains a shell command that would create a
 * file, so a file turning up shows that some part of the path was executed.
 */
#include "OddHelper.h"

#include "../daemon/FixtureRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using tavlin::testing::FixtureRoot;
namespace fs = std::filesystem;
namespace odd = tavlin::testing::odd;

namespace {

// A word of a unit's command line in double quotes, as systemd reads it back.
std::string quoted(const std::string& word)
{
    // Only the double quote and the backslash get a backslash in front: a"b becomes "a\"b".
    // Dollars and blanks stay as they are.
    std::string out = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string readAll(const fs::path& file)
{
    // A file that does not exist reads as empty, so an empty calls() also covers a systemctl that
    // was never started.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The odd helper's root and its stand-in systemctl, which notes its arguments and its
// environment and exits with the status it is given.
struct OddHelper {
    fs::path root = odd::root;
    fs::path log = fs::path(odd::systemctl).string() + ".log";
    fs::path environment = fs::path(odd::systemctl).string() + ".env";
    fs::path status = fs::path(odd::systemctl).string() + ".status";
    FixtureRoot cwd; // where a command that ran would leave its file

    OddHelper()
    {
        fs::remove_all(root);
        fs::create_directories(root / "etc/systemd/system");
        // A status file left by an earlier case would make the next systemctl call fail, and an
        // old log would add to its calls.
        for (const fs::path& file : {log, environment, status})
            fs::remove(file);
        // Each call appends its arguments to the log as one line but overwrites the environment
        // file, which thus shows the last call. Without a status file the script exits with 0.
        std::ofstream(odd::systemctl) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << log.string() << "'\nenv > '"
                                      << environment.string() << "'\nexit $(cat '" << status.string()
                                      << "' 2>/dev/null || echo 0)\n";
        fs::permissions(odd::systemctl, fs::perms(0755));
    }
    ~OddHelper() { fs::remove_all(root); }
    // A path below the prefix, inside the fixture root.
    fs::path inPrefix(const std::string& relative) const { return root / (std::string(odd::prefix).substr(1) + "/" + relative); }
    fs::path unit() const { return root / "etc/systemd/system/app.tavlin.power.service"; }

    // Returns the helper's exit status, or -1 when a signal ended it. 99 and 98 mean that the
    // child could not change directory or start the helper; no test expects either value.
    int run(const std::string& verb) const
    {
        const pid_t pid = fork();
        if (pid == 0) {
            // Set in the child only, so the test process stays unchanged. It gives the helper a
            // caller's variable that must not reach systemctl.
            setenv("TAVLIN_CALLER", "$(touch odd-ran)", 1);
            if (chdir(cwd.str().c_str()) != 0)
                _exit(99);
            execl(TAVLIN_ODD_HELPER, TAVLIN_ODD_HELPER, verb.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    std::string calls() const { return readAll(log); }
    bool nothingRan() const { return fs::is_empty(cwd.path()) && !fs::exists(root / "odd-ran"); }
};

} // namespace

TEST(AdminHelper, APrefixWithQuotesDollarsAndBlanksIsOnlyAPath)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    const std::string daemon = std::string(odd::prefix) + "/libexec/tavlin/TavlinPower";
    // If the configured prefix lost its command substitution, the checks below would pass without
    // testing anything.
    ASSERT_NE(daemon.find("$(touch odd-ran)"), std::string::npos);
    OddHelper helper;
    fs::create_directories(helper.inPrefix("lib/systemd/system"));
    std::ofstream(helper.inPrefix("lib/systemd/system/app.tavlin.power.service")) << "[Service]\nExecStart=" << quoted(daemon) << "\n";

    // An administrator's copy of our unit, its program quoted as systemd needs it with blanks.
    std::ofstream(helper.unit()) << "[Service]\nExecStart=" << quoted(daemon) << " --flag\n";
    EXPECT_EQ(helper.run("remove-legacy-service"), 0);
    EXPECT_TRUE(fs::exists(helper.unit())) << "ours: left alone";
    EXPECT_EQ(helper.calls(), "");

    // A link into this copy's units.
    fs::remove(helper.unit());
    // The link target is the prefix path without the fixture root in front, and the helper must
    // still see it as its own unit.
    fs::create_symlink(std::string(odd::prefix) + "/lib/systemd/system/app.tavlin.power.service", helper.unit());
    EXPECT_EQ(helper.run("remove-legacy-service"), 0);
    EXPECT_TRUE(fs::is_symlink(helper.unit())) << "ours: left alone";
    EXPECT_EQ(helper.calls(), "");

    // The old service and its program go.
    fs::remove(helper.unit());
    std::ofstream(helper.unit()) << "[Service]\nExecStart=/usr/local/libexec/app.tavlin.power\n";
    fs::create_directories(helper.root / "usr/local/libexec");
    std::ofstream(helper.root / "usr/local/libexec/app.tavlin.power") << "old\n";
    EXPECT_EQ(helper.run("remove-legacy-service"), 0);
    // symlink_status() does not follow links, so a dangling link left at this path would still
    // count as present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(helper.unit())));
    EXPECT_FALSE(fs::exists(helper.root / "usr/local/libexec/app.tavlin.power"));
    EXPECT_TRUE(fs::exists(helper.inPrefix("lib/systemd/system/app.tavlin.power.service"))) << "our unit stays";
    // The log has gathered the calls of all three runs, so this also shows that the first two made
    // none.
    EXPECT_EQ(helper.calls(), "disable --now app.tavlin.power.service\ndaemon-reload\n");
    const std::string environment = readAll(helper.environment);
    EXPECT_NE(environment.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("TAVLIN_CALLER"), std::string::npos) << "nothing of the caller's environment";

    EXPECT_TRUE(helper.nothingRan()) << "no part of the prefix was run";
}

TEST(AdminHelper, ItsVerbsAndStatusesNeverPkexecs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the helper runs as root only";
    // The order in disable-service matters: with the socket still active, a new connection could
    // start the service again after it was stopped.
    const struct {
        const char* verb;
        const char* calls;
    } verbs[] = {
        {"enable-service", "enable --now app.tavlin.power.socket\n"},
        {"disable-service", "disable --now app.tavlin.power.socket\nstop app.tavlin.power.service\n"},
        {"restore-sleep",
         "--runtime unmask sleep.target suspend.target hibernate.target hybrid-sleep.target suspend-then-hibernate.target\n"},
    };
    for (const auto& v : verbs) {
        OddHelper helper;
        EXPECT_EQ(helper.run(v.verb), 0) << v.verb;
        EXPECT_EQ(helper.calls(), v.calls) << v.verb;
        // pkexec's own statuses mean "dismissed" and "not authorised": a failing systemctl,
        // whatever its status, is the helper's failure, 3.
        for (const char* status : {"1", "126", "127"}) {
            // Both fixtures use the same paths, and this constructor wipes them, so `helper` must
            // not be used from here on.
            OddHelper failing;
            std::ofstream(failing.status) << status;
            EXPECT_EQ(failing.run(v.verb), 3) << v.verb << " with systemctl exiting " << status;
        }
    }
    OddHelper helper;
    EXPECT_EQ(helper.run("bogus"), 2);
    EXPECT_EQ(helper.calls(), "") << "an unknown verb does nothing";

}
