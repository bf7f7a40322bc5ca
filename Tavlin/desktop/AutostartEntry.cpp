/*
 * Decides from an autostart entry's text whether the desktop starts it at login, in one pass over
 * the lines. Keys count only inside the [Desktop Entry] group, and the text is only viewed, not
 * copied.
 */
#include "desktop/AutostartEntry.h"

#include <optional>

namespace tavlin {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// "true"/"1" and "false"/"0"; anything else is no boolean, which GLib reads as unset.
std::optional<bool> boolean(std::string_view value)
{
    if (value == "true" || value == "1")
        return true;
    if (value == "false" || value == "0")
        return false;
    return std::nullopt;
}

} // namespace

bool AutostartEntry::enabled(std::string_view text)
{
    bool hidden = false;
    // The defaults stand for absent keys, so empty text counts as enabled.
    bool gnomeEnabled = true;
    bool inEntry = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline consumes the rest, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Any other group header switches reading off again, so a Hidden in a later group has
            // no effect.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inEntry || equals == std::string_view::npos)
            continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::optional<bool> value = boolean(trimmed(line.substr(equals + 1)));
        // The last occurrence wins: Hidden=true followed by Hidden=maybe gives false, the default.
        if (key == "Hidden")
            hidden = value.value_or(false);
        else if (key == "X-GNOME-Autostart-enabled")
            gnomeEnabled = value.value_or(true);
    }
    return !hidden && gnomeEnabled;
}

} // namespace tavlin
