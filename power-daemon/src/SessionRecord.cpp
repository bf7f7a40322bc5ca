/*
 * Keeps on disk which sleep masks the daemon made and in which boot, so that a later run can take
 * them back. The text is the boot ID, alone when all masks are ours, otherwise followed by a line
 * that lists the units. Saving replaces the file by a rename inside a private directory, and
 * loading returns the raw text. Parsing has no failure: text it does not understand counts as
 * owning all masks.
 */
#include "daemon/SessionRecord.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlin {

namespace {

constexpr std::string_view masksKey = "masks";

bool writeAll(int fd, std::string_view data)
{
    // write() may take only part of the data, so the loop goes on with the rest; an interrupted
    // call is simply repeated.
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// An empty name fails, so two blanks in a row or a blank at the end of a record make parse() fall
// back to owning all masks.
bool unitName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '.' || c == '-' || c == '_' || c == '@' || c == ':';
        if (!allowed)
            return false;
    }
    return true;
}

// The record's directory, opened without following a link; made 0700 when it is ours but
// open to others, refused when it is someone else's.
int openDirectory(const std::string& directory)
{
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()
        || ((info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<std::string> SessionRecord::load() const
{
    // Never blocks: a FIFO or a device at the path is not a record.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[256];
    // A record is a line or two; anything beyond a few KiB is not ours to read.
    while (text.size() < 4096) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

bool SessionRecord::save(std::string_view boot, const OwnMasks& masks) const
{
    // "/run/x/rec" splits into "/run/x" and "rec". A path without a slash, or ending in one, names
    // no file and fails.
    const auto slash = path_.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path_.size())
        return false;
    const int directory = openDirectory(slash == 0 ? "/" : path_.substr(0, slash));
    if (directory < 0)
        return false;
    const std::string name = path_.substr(slash + 1);
    // A temporary file left by an interrupted save is removed first; otherwise O_EXCL would make
    // every later save fail.
    const std::string temporary = name + ".tmp";
    ::unlinkat(directory, temporary.c_str(), 0);
    const int fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool ok = fd >= 0;
    if (ok) {
        // The data is flushed before the rename, so the name is not moved to a file whose contents
        // are still unwritten. If a step fails, the previous record stays in place.
        ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, format(boot, masks)) && ::fsync(fd) == 0;
        ::close(fd);
        ok = ok && ::renameat(directory, temporary.c_str(), directory, name.c_str()) == 0;
        if (!ok)
            ::unlinkat(directory, temporary.c_str(), 0);
    }
    ::close(directory);
    return ok;
}

void SessionRecord::clear() const
{
    ::unlink(path_.c_str());
}

// Boot "b1" with all masks gives "b1"; with only sleep.target it gives "b1\nmasks sleep.target".
// An empty set gives "b1\nmasks", which parse() reads as owning nothing.
std::string SessionRecord::format(std::string_view boot, const OwnMasks& masks)
{
    std::string text(boot);
    if (masks.all)
        return text;
    text += '\n';
    text += masksKey;
    for (const std::string& unit : masks.units)
        text += ' ' + unit;
    return text;
}

SessionRecord::Contents SessionRecord::parse(std::string_view text)
{
    // The fallback keeps the entire text as the boot. "b1\nfoo" therefore differs from the running
    // boot "b1", and PowerService::recover() gives all masks back at once.
    const Contents whole{std::string(text), OwnMasks::everything()};
    const auto end = text.rfind('\n');
    if (end == std::string_view::npos)
        return whole;
    std::string_view line = text.substr(end + 1);
    if (line.substr(0, masksKey.size()) != masksKey)
        return whole;
    line.remove_prefix(masksKey.size());
    Contents contents{std::string(text.substr(0, end)), {}};
    while (!line.empty()) {
        if (line.front() != ' ')
            return whole;
        line.remove_prefix(1);
        const std::string_view unit = line.substr(0, line.find(' '));
        if (!unitName(unit))
            return whole;
        // A hand-edited record may name anything; only a sleep target can be ours.
        if (isSleepTarget(unit))
            contents.masks.units.emplace(unit);
        line.remove_prefix(unit.size());
    }
    return contents;
}

} // namespace tavlin
