/*
 * Carries out a few fixed administrative actions by running systemctl and deleting files, and
 * reports each as a status. runVerb compares the verb with known names and builds the arguments
 * itself, so the verb's text never reaches a command line. Removing the old service calls
 * findLegacy twice: first to decide what to remove, then to confirm that nothing is left. Each
 * command is waited for before the next step starts.
 */
#include "admin/AdminVerbs.h"

#include "admin/UnitFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tavlin::admin {

namespace {

enum class Output { shown, hidden };

// Runs systemctl with these arguments and nothing of the caller's environment.
bool systemctl(const HelperEnvironment& env, std::initializer_list<std::string> arguments, Output output = Output::shown)
{
    std::vector<std::string> words{env.systemctl};
    words.insert(words.end(), arguments);
    std::vector<char*> argv;
    // argv points into the strings held by words, so words must not grow after this.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* envp[] = {path, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == Output::hidden) {
        // The order matters: stdout is opened on /dev/null first, then stderr becomes a copy of
        // it.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, and takes the path as
    // given without searching PATH.
    const int error = posix_spawn(&pid, env.systemctl.c_str(), &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (output == Output::shown)
            std::fprintf(stderr, "tavlin-admin: cannot run %s: %s\n", env.systemctl.c_str(), std::strerror(error));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; giving up would lose the child's
    // result.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool removeFile(const RootedFiles& files, const std::string& path)
{
    // A file already gone counts as removed, so the action can be repeated. unlink takes away a
    // link itself and leaves its target.
    if (::unlink(files.at(path).c_str()) == 0 || errno == ENOENT)
        return true;
    std::fprintf(stderr, "tavlin-admin: cannot remove %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Removes exactly what the application reports as the old service, and checks that it went.
HelperStatus removeLegacy(const HelperEnvironment& env)
{
    const Installation& installation = env.installation;
    const RootedFiles files(env.root);
    const LegacyFindings found = findLegacy(files, installation);
    bool removed = true;
    if (found.unit) {
        // The old unit shadows ours under the same name: stop it, then take it away.
        systemctl(env, {"disable", "--now", installation.service + ".service"}, Output::hidden);
        // The result of disable isn't counted, as the files decide the outcome. Each later call
        // stands before "&& removed", so it runs even after an earlier failure.
        removed = removeFile(files, installation.legacyUnit()) && removed;
        removed = systemctl(env, {"daemon-reload"}) && removed;
    }
    if (found.tool)
        removed = removeFile(files, installation.legacyTool()) && removed;
    if (!removed)
        return HelperStatus::failed;
    if (findLegacy(files, installation).any()) {
        std::fprintf(stderr, "tavlin-admin: the service of Tavlin 1.x is still there\n");
        return HelperStatus::failed;
    }
    return HelperStatus::done;
}

HelperStatus outcome(bool done)
{
    return done ? HelperStatus::done : HelperStatus::failed;
}

} // namespace

HelperStatus runVerb(std::string_view verb, const HelperEnvironment& env)
{
    const std::string socket = env.installation.service + ".socket";
    if (verb == "enable-service")
        return outcome(systemctl(env, {"enable", "--now", socket}));
    // The socket goes first: while it listens, a new connection could start the service again.
    if (verb == "disable-service") {
        // Stopping the service gives sleep back first (its SIGTERM path).
        if (!systemctl(env, {"disable", "--now", socket}))
            return HelperStatus::failed;
        return outcome(systemctl(env, {"stop", env.installation.service + ".service"}));
    }
    // With --runtime only masks under /run are lifted; a permanent one in /etc stays.
    if (verb == "restore-sleep")
        return outcome(systemctl(env, {"--runtime", "unmask", "sleep.target", "suspend.target", "hibernate.target",
                                       "hybrid-sleep.target", "suspend-then-hibernate.target"}));
    if (verb == "remove-legacy-service")
        return removeLegacy(env);
    std::fprintf(stderr, "tavlin-admin: unknown action\n");
    return HelperStatus::usage;
}

} // namespace tavlin::admin
