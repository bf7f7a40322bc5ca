#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin::admin {

// Which copy of Tavlin is asking: its installation prefix and its service name.
struct Installation {
    std::string prefix;  // e.g. /usr
    std::string service; // e.g. app.tavlin.power

    std::string daemon() const { return prefix + "/libexec/tavlin/TavlinPower"; }
    // Where this copy's units live: where they are installed, and where earlier copies kept
    // the units they linked into systemd from.
    std::string unitsDirectory() const { return prefix + "/lib/systemd/system"; }
    std::string earlierUnitsDirectory() const { return prefix + "/share/tavlin/systemd"; }
    // The files of the 1.x daemon.
    std::string legacyUnit() const { return "/etc/systemd/system/" + service + ".service"; }
    std::string legacyTool() const { return "/usr/local/libexec/" + service; }
};

// What sits at a path, not following a final link.
struct FileEntry {
    enum class Kind { absent, file, link, other };
    Kind kind = Kind::absent;
    std::string linkText;           // a link's target as written
    std::optional<std::string> text; // the unit text: the file's, or for a link the file it leads to
};

// What counts as the 1.x daemon's unit at the old path. Ours is: a link that leads to a unit
// in this copy's unit directories, or a unit (the file, or the one a link leads to) whose
// ExecStart runs this copy's daemon. A mask (a link to /dev/null) is the administrator's and
// no daemon at all. Everything else there is the old service, also a link that leads nowhere:
// it holds our service's name and runs nothing of ours, so removing it loses nothing.
bool isLegacyUnit(const FileEntry& unit, const Installation& installation);

// A link's target as an absolute, clean path; relative targets are read from `linkDirectory`.
std::string resolveLink(std::string_view linkText, std::string_view linkDirectory);

// Whether a unit's text starts `program` in its [Service] section, read as systemd reads it:
// continued lines, comments, blanks around '=', quoting of the first word, its prefix
// characters, and an empty assignment that clears the list.
bool runsProgram(std::string_view unitText, std::string_view program);

// The program an ExecStart value starts, unquoted and without systemd's prefix characters;
// empty when there is none.
std::string programOf(std::string_view execStart);

} // namespace tavlin::admin
