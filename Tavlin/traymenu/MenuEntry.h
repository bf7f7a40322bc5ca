#pragma once

#include <string>
#include <vector>

namespace tavlin {

// One row of an exported menu, in the words of com.canonical.dbusmenu: a row with a label, or
// a separator. Values equal to the protocol's defaults are not sent.
struct MenuEntry {
    enum class Type { standard, separator };
    int id = 0;
    Type type = Type::standard;
    std::string label;    // UTF-8, shown as it stands (underscores are not mnemonics)
    std::string iconName; // empty: none
    bool enabled = true;

    bool operator==(const MenuEntry&) const = default;
};
using MenuEntries = std::vector<MenuEntry>;

// What a menu's host must be told when the rows went from `before` to `after`.
struct MenuChange {
    // Rows came or went, or their order changed: a new revision of the layout.
    bool layout = false;
    struct Properties {
        int id = 0;
        std::vector<std::string> changed; // properties with a new value
        std::vector<std::string> removed; // properties back at their default
        bool operator==(const Properties&) const = default;
    };
    // Rows that stayed, with properties that changed.
    std::vector<Properties> properties;

    bool empty() const { return !layout && properties.empty(); }
};

MenuChange compare(const MenuEntries& before, const MenuEntries& after);

// The protocol's names of the properties an entry sends (its non-default values).
std::vector<std::string> propertyNames(const MenuEntry& entry);

// The label as dbusmenu hosts read it: a single underscore marks a mnemonic there, so each one
// of the text is doubled.
std::string escapedLabel(const std::string& label);

} // namespace tavlin
