/*
 * Holds the light and dark colour sets and the arithmetic that judges their readability.
 * contrast() flattens a translucent foreground with over(), then compares the luminance of both
 * colours, which luminance() weighs from the channels decoded by linear(). pairs() uses the same
 * over() to form the notice backgrounds and lists each pairing with its minimum, but measures
 * nothing itself.
 */
#include "core/Scheme.h"

#include <algorithm>
#include <cmath>

namespace tavlin::Scheme {

namespace {

// The narrowing casts keep the low eight bits of each shift, so no masks are needed: 0x1a66d2
// gives 0x1a, 0x66 and 0xd2.
constexpr Color rgb(std::uint32_t hex)
{
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex), 1.0};
}

constexpr Color white = rgb(0xffffff);

// Changes a copy's alpha only; the channels are mixed later, by over().
Color tint(Color c, double alpha)
{
    c.alpha = alpha;
    return c;
}

// The initialisers must follow the declaration order in Colors. A member left out would still
// compile and become opaque black.
const Colors light{
    .window = rgb(0xefeff1),
    .text = rgb(0x1d1d1f),
    .secondary = rgb(0x545458),
    .tertiary = rgb(0x5a5a5f),
    .tile = rgb(0xe4e4e7),
    .fill = rgb(0xd6d6da),
    .separator = rgb(0xcfcfd3),
    .edge = rgb(0x7a7a7f),
    .button = rgb(0xf7f7f8),
    .buttonText = rgb(0x1d1d1f),
    .base = rgb(0xffffff),
    .hint = rgb(0x5e5e63),
    .accent = rgb(0x1a66d2),
    .accentText = rgb(0x1858b8),
    .highlight = rgb(0x1a62c9),
    .highlightText = white,
    .switchOff = rgb(0x78787d),
    .knob = white,
    .red = rgb(0xc0261c),
    .orange = rgb(0xa85400),
    .orangeFill = rgb(0xa85400),
    .green = rgb(0x1b7f35),
    .greenFill = rgb(0x1b7f35),
    .disabledText = rgb(0x9a9a9e),
};

const Colors dark{
    .window = rgb(0x2b2b2d),
    .text = rgb(0xededef),
    .secondary = rgb(0xb8b8bd),
    .tertiary = rgb(0xababb0),
    .tile = rgb(0x363639),
    .fill = rgb(0x48484c),
    .separator = rgb(0x47474b),
    .edge = rgb(0x8e8e93),
    .button = rgb(0x3a3a3d),
    .buttonText = rgb(0xededef),
    .base = rgb(0x1f1f21),
    .hint = rgb(0xa8a8ad),
    .accent = rgb(0x3f86f2),
    .accentText = rgb(0x8cc2ff),
    .highlight = rgb(0x2361c4),
    .highlightText = white,
    .switchOff = rgb(0x8c8c91),
    .knob = white,
    .red = rgb(0xff8077),
    .orange = rgb(0xffa126),
    .orangeFill = rgb(0xc25e00),
    .green = rgb(0x2fbf55),
    .greenFill = rgb(0x1f8a3c),
    .disabledText = rgb(0x7c7c81),
};

// Undoes the sRGB curve, which is a straight line near black and a power above it: channel 10
// (about 0.039) takes the line, 11 (about 0.043) the power.
double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

// Named isDark because `dark` would hide the colour set of that name. The reference stays valid
// for the whole run.
const Colors& colors(bool isDark)
{
    return isDark ? dark : light;
}

Color over(Color top, Color below)
{
    // Clamping keeps an out-of-range alpha from pushing the mix past 0 to 255. At alpha 0.1, 255
    // over 43 gives 25.5 + 38.7 = 64.2, stored as 64.
    const auto mix = [a = std::clamp(top.alpha, 0.0, 1.0)](std::uint8_t t, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(t * a + b * (1.0 - a)));
    };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 1.0};
}

double luminance(Color c)
{
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Color foreground, Color background)
{
    const double a = luminance(over(foreground, background));
    // The background's alpha is ignored, so a translucent one must be flattened with over() before
    // the call.
    const double b = luminance(background);
    // The lighter colour goes on top, so the ratio is at least 1. The 0.05 keeps black from
    // dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::vector<Pair> pairs(bool isDark)
{
    const Colors& c = colors(isDark);
    // The notice tints are translucent, so they are flattened over the window here to give
    // contrast() an opaque background.
    const Color orangeNotice = over(tint(c.orange, noticeTint), c.window);
    const Color redNotice = over(tint(c.red, noticeTint), c.window);
    const Color infoNotice = over(tint(c.accent, noticeTint), c.window);
    const double text = textMinimum;
    const double control = controlMinimum;
    // Listed by hand: a new colour combination in a window needs its own row. The names are views
    // of string literals, so they outlive the vector.
    return {
        {"text on the window", c.text, c.window, text},
        {"text on a tile", c.text, c.tile, text},
        {"detail on the window", c.secondary, c.window, text},
        {"detail on a tile", c.secondary, c.tile, text},
        {"tip line on the window", c.tertiary, c.window, text},
        {"key hint on the window", c.hint, c.window, text},
        {"button text on a button", c.buttonText, c.button, text},
        {"text in a pop-up list", c.text, c.base, text},
        {"chosen tab's label on its fill", c.accentText, c.fill, text},
        {"tab label on the window", c.text, c.window, text},
        {"link on a tile", c.accentText, c.tile, text},
        {"text on the highlight", c.highlightText, c.highlight, text},
        {"reset button's red text on a button", c.red, c.button, text},
        {"error text on the window", c.red, c.window, text},
        {"warning text on the window", c.orange, c.window, text},
        {"notice title on a warning", c.text, orangeNotice, text},
        {"notice detail on a warning", c.secondary, orangeNotice, text},
        {"notice detail on an error", c.secondary, redNotice, text},
        {"notice detail on information", c.secondary, infoNotice, text},
        {"switch off against its tile", c.switchOff, c.tile, control},
        {"switch off against the window", c.switchOff, c.window, control},
        {"switch knob on an off track", c.knob, c.switchOff, control},
        {"switch on against its tile", c.accent, c.tile, control},
        {"switch knob on an on track", c.knob, c.accent, control},
        {"badge symbol on the accent", c.highlightText, c.accent, control},
        {"badge symbol on orange", c.highlightText, c.orangeFill, control},
        {"badge symbol on green", c.highlightText, c.greenFill, control},
        {"badge symbol when off", c.secondary, c.fill, control},
        {"granted icon on a tile", c.green, c.tile, control},
        {"warning icon on a tile", c.orange, c.tile, control},
        {"focus ring on the window", c.accent, c.window, control},
        {"focus ring on a tile", c.accent, c.tile, control},
        {"panel edge against the panel", c.edge, c.window, control},
        {"panel edge against a white window", c.edge, white, control},
    };
}

} // namespace tavlin::Scheme
