/*
 * Decides from text alone, without touching the disk, whether the unit at the old path is the old
 * daemon's. isLegacyUnit takes an entry that was read beforehand; for a link it resolves the
 * target and compares directories before it looks into the unit's text. runsProgram reads that
 * text in two passes, first joining continued lines and then following sections, and has programOf
 * pick the program out of each ExecStart value. The functions share no state and report no errors.
 */
#include "admin/LegacyService.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tavlin::admin {

namespace {

constexpr std::string_view blanks = " \t\r";

std::string_view trim(std::string_view text)
{
    const auto begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

std::string parent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One backslash escape as systemd reads it in a command line; `i` is just past the backslash.
void unescape(std::string_view text, std::size_t& i, std::string& out)
{
    if (i >= text.size())
        return;
    const char c = text[i++];
    switch (c) {
    case 'n': out += '\n'; return;
    case 't': out += '\t'; return;
    case 's': out += ' '; return;
    case 'x':
        // Both digits must be there: \x2f gives 2 * 16 + 15 = 47, a slash. Otherwise the x is kept
        // as a plain letter and reading goes on after it.
        if (i + 1 < text.size() && hexDigit(text[i]) >= 0 && hexDigit(text[i + 1]) >= 0) {
            out += static_cast<char>(hexDigit(text[i]) * 16 + hexDigit(text[i + 1]));
            i += 2;
            return;
        }
        out += c;
        return;
    default:
        out += c;
    }
}

} // namespace

std::string resolveLink(std::string_view linkText, std::string_view linkDirectory)
{
    // Works on the text only, so links in the middle of the path aren't followed. From
    // /etc/systemd/system, ../../../lib/a.service drops three parts and gives /lib/a.service.
    std::string whole = linkText.starts_with('/') ? std::string(linkText)
                                                  : std::string(linkDirectory) + "/" + std::string(linkText);
    std::vector<std::string_view> parts;
    std::string_view rest = whole;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string clean;
    for (const std::string_view part : parts) {
        clean += '/';
        clean += part;
    }
    return clean.empty() ? std::string("/") : clean;
}

std::string programOf(std::string_view execStart)
{
    std::size_t i = execStart.find_first_not_of(blanks);
    if (i == std::string_view::npos)
        return {};
    // The first word, with quotes anywhere in it, as systemd splits a command line.
    std::string word;
    // A blank ends the word only outside quotes: -"/opt/my app/run" --x gives -/opt/my app/run
    // here, and /opt/my app/run once the prefix is cut.
    while (i < execStart.size() && blanks.find(execStart[i]) == std::string_view::npos) {
        const char c = execStart[i++];
        if (c == '\'') {
            while (i < execStart.size() && execStart[i] != '\'')
                word += execStart[i++];
            // Steps over the closing quote; if there is none, i passes the end and the outer loop
            // stops.
            ++i;
        } else if (c == '"') {
            while (i < execStart.size() && execStart[i] != '"') {
                if (execStart[i] == '\\') {
                    ++i;
                    unescape(execStart, i, word);
                } else {
                    word += execStart[i++];
                }
            }
            ++i;
        } else if (c == '\\') {
            unescape(execStart, i, word);
        } else {
            word += c;
        }
    }
    const auto start = word.find_first_not_of("@-:+!");
    return start == std::string::npos ? std::string() : word.substr(start);
}

bool runsProgram(std::string_view unitText, std::string_view program)
{
    // Continued lines first: a backslash at a line's end joins it to the next.
    std::vector<std::string> lines{std::string()};
    std::string_view rest = unitText;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::string_view trimmed = trim(line);
        // A comment that ends in a backslash isn't continued, so it can't swallow an ExecStart
        // line after it.
        if (!trimmed.empty() && trimmed.back() == '\\' && !trimmed.starts_with('#') && !trimmed.starts_with(';')) {
            lines.back() += std::string(trimmed.substr(0, trimmed.size() - 1)) + " ";
            continue;
        }
        lines.back() += std::string(line);
        lines.emplace_back();
    }
    // This is a view into the strings of lines, which must therefore stay unchanged during the
    // loop.
    std::string_view section;
    std::vector<std::string> programs;
    for (const std::string& whole : lines) {
        const std::string_view line = trim(whole);
        if (line.empty() || line.starts_with('#') || line.starts_with(';'))
            continue;
        if (line.starts_with('[')) {
            // In [Service] the closing bracket is at 8, so 7 characters are taken from position 1;
            // without a bracket the rest of the line is the name.
            section = line.substr(1, line.find(']') == std::string_view::npos ? std::string_view::npos : line.find(']') - 1);
            continue;
        }
        const auto equals = line.find('=');
        if (section != "Service" || equals == std::string_view::npos || trim(line.substr(0, equals)) != "ExecStart")
            continue;
        const std::string_view value = trim(line.substr(equals + 1));
        // An empty value drops the earlier ones: /a, then empty, then /b leaves only /b.
        if (value.empty())
            programs.clear();
        else
            programs.push_back(programOf(value));
    }
    // One match among several ExecStart lines is enough, but the path must be spelled exactly like
    // program.
    return std::find(programs.begin(), programs.end(), program) != programs.end();
}

bool isLegacyUnit(const FileEntry& unit, const Installation& installation)
{
    switch (unit.kind) {
    case FileEntry::Kind::absent:
    case FileEntry::Kind::other: // no unit systemd could load
        return false;
    case FileEntry::Kind::file:
        // Text that couldn't be read counts as the old service too, since nothing shows that it
        // runs this copy's daemon.
        return !(unit.text && runsProgram(*unit.text, installation.daemon()));
    case FileEntry::Kind::link:
        break;
    }
    const std::string target = resolveLink(unit.linkText, parent(installation.legacyUnit()));
    // This must come before the text check: look gives a mask no text, so it would otherwise pass
    // for a dead link.
    if (target == "/dev/null")
        return false;
    if (!unit.text)
        return true; // leads nowhere
    std::vector<std::string> ours{installation.unitsDirectory(), installation.earlierUnitsDirectory()};
    if (installation.prefix == "/usr")
        ours.emplace_back("/lib/systemd/system"); // the same directory where /lib is /usr/lib
    // Only the directory directly above the target counts; such a link is ours whatever its unit's
    // text says.
    if (std::find(ours.begin(), ours.end(), parent(target)) != ours.end())
        return false;
    return !runsProgram(*unit.text, installation.daemon());
}

} // namespace tavlin::admin
