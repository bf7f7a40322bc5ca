/*
 * Answers questions about masked units, the lid and the boot identifier by reading files below the
 * root. A unit counts as masked when its entry is a symbolic link to exactly /dev/null. The
 * combined mask query lets /etc decide before /run, while the runtime and persistent queries look
 * at one directory each. Lid queries first scan for a usable state file and then read it again for
 * the answer. An absent result means not known and is kept apart from a definite no.
 */
#include "ipc/SystemPower.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavlin {

namespace {

// Gives at most `limit` bytes and cuts off the rest. Meeting the end early sets the stream's fail
// state but not bad, so a short file still counts as read.
std::optional<std::string> readFile(const std::string& path, std::size_t limit = 4096)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    if (in.bad())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

} // namespace

std::string SystemPower::path(std::string_view relative) const
{
    std::string result = root_;
    // Relative paths start with a slash: root "/" becomes empty and gives "/etc/...", while
    // "/tmp/x" gives "/tmp/x/etc/...".
    if (!result.empty() && result.back() == '/')
        result.pop_back();
    result += relative;
    return result;
}

std::optional<bool> SystemPower::maskedIn(std::string_view directory, std::string_view unit) const
{
    // Absent: no such file. A value: the file exists and says masked or not.
    std::string file = path(directory);
    file += '/';
    file += unit;
    struct stat info {};
    // lstat looks at the link itself; stat would follow it to /dev/null and the link test below
    // would fail.
    if (lstat(file.c_str(), &info) != 0)
        return std::nullopt;
    if (!S_ISLNK(info.st_mode))
        return false;
    char target[64] = {};
    const ssize_t length = readlink(file.c_str(), target, sizeof target - 1);
    // readlink adds no terminator, so the returned length bounds the comparison. A target cut at
    // 63 bytes cannot equal the nine characters of /dev/null.
    return length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == "/dev/null";
}

std::optional<bool> SystemPower::unitMasked(std::string_view unit) const
{
    for (std::string_view directory : {"/etc/systemd/system", "/run/systemd/system"}) {
        std::string file = path(directory);
        file += '/';
        file += unit;
        struct stat info {};
        if (lstat(file.c_str(), &info) != 0) {
            // Only a missing entry passes the decision on to /run. After any other error the /etc
            // entry may exist, so the answer is not known.
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return std::nullopt;
        }
        // An entry in /etc that is no mask ends the search with false, even if /run holds a mask.
        return maskedIn(directory, unit);
    }
    return false;
}

std::optional<bool> SystemPower::unitMaskedAtRuntime(std::string_view unit) const
{
    return maskedOnlyIn("/run/systemd/system", unit);
}

std::optional<bool> SystemPower::unitMaskedPersistently(std::string_view unit) const
{
    return maskedOnlyIn("/etc/systemd/system", unit);
}

std::optional<bool> SystemPower::maskedOnlyIn(std::string_view directory, std::string_view unit) const
{
    std::string file = path(directory);
    file += '/';
    file += unit;
    struct stat info {};
    // A missing entry is a definite no here, where maskedIn alone would give an absent value.
    if (lstat(file.c_str(), &info) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? std::optional<bool>(false) : std::nullopt;
    return maskedIn(directory, unit);
}

std::optional<bool> SystemPower::lidStateIn(const std::string& file)
{
    const auto text = readFile(file);
    if (!text)
        return std::nullopt;
    // The kernel writes "state:      open" or "state:      closed".
    std::istringstream words(*text);
    std::string label, value;
    words >> label >> value;
    if (label != "state:")
        return std::nullopt;
    if (value == "closed")
        return true;
    if (value == "open")
        return false;
    return std::nullopt;
}

std::optional<std::string> SystemPower::lidStateFile() const
{
    const std::string directory = path("/proc/acpi/button/lid");
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the choice repeatable when several lids are listed.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string file = directory + "/" + name + "/state";
        // Tests whether a state was read, not which one: an open lid gives a present false and its
        // file is still chosen.
        if (lidStateIn(file))
            return file;
    }
    return std::nullopt;
}

std::optional<bool> SystemPower::lidState() const
{
    const auto file = lidStateFile();
    return file ? lidStateIn(*file) : std::nullopt;
}

std::optional<bool> SystemPower::rootDomainFlag(std::string_view key) const
{
    if (key == "SleepDisabled")
        return unitMasked("sleep.target");
    if (key == "AppleClamshellState")
        return lidState();
    return std::nullopt;
}

std::string SystemPower::bootSessionID() const
{
    auto text = readFile(path("/proc/sys/kernel/random/boot_id"), 256);
    if (!text)
        return {};
    if (const auto zero = text->find('\0'); zero != std::string::npos)
        text->resize(zero);
    if (!text->empty() && text->back() == '\n')
        text->pop_back();
    return *text;
}

} // namespace tavlin
