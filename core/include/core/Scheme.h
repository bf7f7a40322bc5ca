#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavlin {

// The colours every Tavlin window draws with, one set for the desktop's light scheme and one
// for its dark scheme, and the pairs of them that must stay readable: WCAG 2 contrast of at
// least 4.5:1 for text and 3:1 for controls and focus indicators.
namespace Scheme {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    double alpha = 1.0;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Colors {
    Color window;      // every window's, pop-up's and dialog's background
    Color text;        // titles and values
    Color secondary;   // details and captions
    Color tertiary;    // the tip line
    Color tile;        // a group of rows over the window
    Color fill;        // a badge that is off, the chosen tab
    Color separator;   // lines between rows (decoration only)
    Color edge;        // the panel's border, against the window and against what is behind it
    Color button;
    Color buttonText;
    Color base;        // the pop-up lists
    Color hint;        // the key hints of the panel's rows
    Color accent;      // a switch or badge that is on, the focus ring
    Color accentText;  // the chosen tab's label, links
    Color highlight;   // behind text in `highlightText`: a prominent button, the row under the pointer
    Color highlightText;
    Color switchOff;   // the track of a switch that is off
    Color knob;
    Color red;         // destructive actions and errors, as text
    Color orange;      // warnings, as text and icons
    Color orangeFill;  // a warning badge, under a symbol in `highlightText`
    Color green;       // a granted state's icon
    Color greenFill;   // a granted badge, under a symbol in `highlightText`
    Color disabledText;
};

const Colors& colors(bool dark);

// How much of a notice's colour tints its box.
inline constexpr double noticeTint = 0.1;

// `top` drawn over the opaque `below`.
Color over(Color top, Color below);
// Relative luminance of an opaque colour, 0 (black) to 1 (white).
double luminance(Color color);
// The contrast ratio of `foreground` drawn over the opaque `background`, 1 to 21.
double contrast(Color foreground, Color background);

inline constexpr double textMinimum = 4.5;
inline constexpr double controlMinimum = 3.0;

struct Pair {
    std::string_view what;
    Color foreground;
    Color background;
    double minimum;
};

// Every pair of colours the windows draw one on the other where it must be read or seen.
std::vector<Pair> pairs(bool dark);

} // namespace Scheme

} // namespace tavlin
