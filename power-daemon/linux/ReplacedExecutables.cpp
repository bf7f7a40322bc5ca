/*
 * Reads the identities of earlier executables from text, one line of four numbers each, and keeps
 * the newest eight. The file reader hands its text to the parser, which skips a bad line without
 * losing the others.
 */
#include "ReplacedExecutables.h"

#include "daemon/SessionRecord.h"

#include <charconv>
#include <sstream>

namespace tavlin {

namespace {

constexpr std::size_t kept = 8;

bool number(const std::string& word, std::int64_t& value)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // A signed parse accepts a minus, so negative values are turned away here.
    return error == std::errc() && end == word.data() + word.size() && value >= 0;
}

} // namespace

std::vector<FileIdentity> replacedExecutables(std::string_view text)
{
    std::vector<FileIdentity> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string fields[4], extra;
        // The fifth read must fail: a line with three words or with five is skipped.
        if (!(words >> fields[0] >> fields[1] >> fields[2] >> fields[3]) || (words >> extra))
            continue;
        FileIdentity identity{};
        bool valid = true;
        for (std::size_t i = 0; i < 4; ++i)
            valid = valid && number(fields[i], identity[i]);
        if (valid)
            found.push_back(identity);
    }
    // Later lines are the newer ones, so of ten valid lines the first two go.
    if (found.size() > kept)
        found.erase(found.begin(), found.end() - kept);
    return found;
}

std::vector<FileIdentity> readReplacedExecutables(const std::string& path)
{
    // The record's reader: a regular file, a few KiB at most, never a link.
    const std::optional<std::string> text = SessionRecord(path).load();
    return text ? replacedExecutables(*text) : std::vector<FileIdentity>{};
}

} // namespace tavlin
