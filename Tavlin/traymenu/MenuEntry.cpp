/*
 * Works out what a menu's host must be told when its rows change. compare() first makes sure both
 * lists hold the same rows in the same order, then sorts the differing properties of each row into
 * changed and removed. propertyNames() applies the same defaults to a single row. Nothing is kept
 * between calls.
 */
#include "MenuEntry.h"

#include <algorithm>

namespace tavlin {

namespace {

bool sameIds(const MenuEntries& a, const MenuEntries& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MenuEntry& x, const MenuEntry& y) { return x.id == y.id && x.type == y.type; });
}

} // namespace

std::vector<std::string> propertyNames(const MenuEntry& entry)
{
    std::vector<std::string> names;
    if (entry.type == MenuEntry::Type::separator)
        names.emplace_back("type");
    if (!entry.label.empty())
        names.emplace_back("label");
    if (!entry.iconName.empty())
        names.emplace_back("icon-name");
    if (!entry.enabled)
        names.emplace_back("enabled");
    return names;
}

MenuChange compare(const MenuEntries& before, const MenuEntries& after)
{
    MenuChange change;
    if (!sameIds(before, after)) {
        change.layout = true;
        return change;
    }
    // sameIds() has proved equal lengths and matching ids, so one index is in range for both lists
    // and names the same row.
    for (std::size_t i = 0; i < after.size(); ++i) {
        const MenuEntry& old = before[i];
        const MenuEntry& now = after[i];
        MenuChange::Properties properties{now.id, {}, {}};
        const auto note = [&properties](const char* name, bool differs, bool nowDefault) {
            if (!differs)
                return;
            (nowDefault ? properties.removed : properties.changed).emplace_back(name);
        };
        note("label", old.label != now.label, now.label.empty());
        note("icon-name", old.iconName != now.iconName, now.iconName.empty());
        // True is the default here: going from true to false lands in `changed`, going back lands
        // in `removed`.
        note("enabled", old.enabled != now.enabled, now.enabled);
        if (!properties.changed.empty() || !properties.removed.empty())
            change.properties.push_back(std::move(properties));
    }
    return change;
}

std::string escapedLabel(const std::string& label)
{
    std::string out;
    out.reserve(label.size());
    // Working byte by byte is sound in UTF-8, where '_' is never part of a longer character: "a_b"
    // becomes "a__b".
    for (const char c : label) {
        out += c;
        if (c == '_')
            out += '_';
    }
    return out;
}

} // namespace tavlin
