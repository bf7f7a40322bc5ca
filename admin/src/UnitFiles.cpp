/*
 * Examines the old service's two paths without changing anything. look describes what is at one
 * path, and findLegacy hands the unit's description to isLegacyUnit, while the tool is judged by
 * its presence alone. Errors aren't reported: what can't be examined appears as absent or without
 * text.
 */
#include "admin/UnitFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavlin::admin {

namespace {

constexpr std::size_t textLimit = 64 * 1024;

// A regular file's text; a FIFO or device is never waited on. A file that only its owner
// may read is unreadable here as it is to the application, so that root (the helper) and the
// user (the application) judge it alike.
std::optional<std::string> readText(const std::string& file)
{
    // O_NONBLOCK lets the open of a FIFO return without a writer; the type is then checked on the
    // descriptor, so it is that of the very file being read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IROTH)) {
        std::string buffer(textLimit, '\0');
        std::size_t filled = 0;
        // A read may deliver less than asked, so it repeats until the end, an error or 64 KiB,
        // where longer text is cut.
        while (filled < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        buffer.resize(filled);
        text = std::move(buffer);
    }
    ::close(fd);
    return text;
}

} // namespace

RootedFiles::RootedFiles(std::string root) : root_(std::move(root))
{
    while (root_.size() > 1 && root_.back() == '/')
        root_.pop_back();
}

std::string RootedFiles::at(const std::string& path) const
{
    // With root /tmp/t, /etc/a becomes /tmp/t/etc/a; the path must begin with a slash, as none is
    // added.
    return root_ == "/" ? path : root_ + path;
}

FileEntry RootedFiles::look(const std::string& path) const
{
    FileEntry entry;
    struct stat info {};
    if (::lstat(at(path).c_str(), &info) != 0)
        return entry;
    if (S_ISREG(info.st_mode)) {
        entry.kind = FileEntry::Kind::file;
        entry.text = readText(at(path));
    } else if (S_ISLNK(info.st_mode)) {
        entry.kind = FileEntry::Kind::link;
        char target[4096];
        const ssize_t length = ::readlink(at(path).c_str(), target, sizeof target);
        // readlink adds no terminating zero and cuts silently, so a target that fills the buffer
        // may be incomplete and is dropped.
        if (length > 0 && static_cast<std::size_t>(length) < sizeof target)
            entry.linkText.assign(target, static_cast<std::size_t>(length));
        const auto slash = path.rfind('/');
        // The target is resolved as a path inside the root and only then placed below it, so an
        // absolute one is looked up in the same tree.
        const std::string resolved = resolveLink(entry.linkText, slash == 0 ? "/" : path.substr(0, slash));
        if (!entry.linkText.empty() && resolved != "/dev/null")
            entry.text = readText(at(resolved));
    } else {
        entry.kind = FileEntry::Kind::other;
    }
    return entry;
}

LegacyFindings findLegacy(const UnitFiles& files, const Installation& installation)
{
    LegacyFindings found;
    found.unit = isLegacyUnit(files.look(installation.legacyUnit()), installation);
    const auto tool = files.look(installation.legacyTool()).kind;
    // A link counts even when its target is gone; a directory doesn't, and unlink couldn't remove
    // it.
    found.tool = tool == FileEntry::Kind::file || tool == FileEntry::Kind::link;
    return found;
}

} // namespace tavlin::admin
