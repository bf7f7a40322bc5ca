#include "SleepSwitch.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlin {

SleepSwitch::SleepSwitch(std::string root, std::string systemctl)
    : root_(std::move(root)), systemctl_(std::move(systemctl)), power_(root_)
{
}

const std::vector<std::string>& SleepSwitch::targets()
{
    static const std::vector<std::string> names{"sleep.target", "suspend.target", "hibernate.target",
                                                "hybrid-sleep.target", "suspend-then-hibernate.target"};
    return names;
}

std::vector<std::string> SleepSwitch::arguments(bool disableSleep) const
{
    std::vector<std::string> args{systemctl_};
    if (root_ != "/")
        args.push_back("--root=" + root_);
    args.push_back("--runtime");
    args.push_back(disableSleep ? "mask" : "unmask");
    for (const std::string& target : targets())
        args.push_back(target);
    return args;
}

bool SleepSwitch::run(bool disableSleep) const
{
    std::vector<std::string> args = arguments(disableSleep);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Nothing of the daemon's own environment reaches the tool.
    std::string path = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    char* envp[] = {path.data(), nullptr};

    pid_t child = 0;
    if (posix_spawn(&child, systemctl_.c_str(), nullptr, nullptr, argv.data(), envp) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool SleepSwitch::allMasked() const
{
    for (const std::string& target : targets()) {
        if (power_.unitMasked(target) != true)
            return false;
    }
    return true;
}

bool SleepSwitch::noneMaskedAtRuntime() const
{
    for (const std::string& target : targets()) {
        if (power_.unitMaskedAtRuntime(target) != false)
            return false;
    }
    return true;
}

bool SleepSwitch::set(bool disableSleep) const
{
    if (!disableSleep)
        return run(false) && noneMaskedAtRuntime();
    if (!run(true))
        return false;
    if (allMasked())
        return true;
    // Something outranks our runtime masks; take ours back rather than claim a success.
    run(false);
    return false;
}

} // namespace tavlin
