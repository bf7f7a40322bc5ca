// Writes the paw's icons for the icon theme from the same path data the tray draws: one
// symbolic icon per state of the tray, 16 by 16, the paw placed as in the tray's pixmaps.
//
//   tavlin_paw_icons DIRECTORY
//
// Hosts that recolour symbolic icons (GNOME Shell, GTK, KDE Plasma) draw everything in their
// panel's foreground but the pad of a coloured state, which keeps its colour through an inline
// style that outranks the host's sheet; the toes follow the panel like the resting paw.
#include "core/PawPath.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace tavlin;

// The tray's box (19 x 18, the paw 16 high at y 1) fitted into the 16-pixel square.
constexpr double side = 16;
constexpr double boxWidth = 19;
constexpr double boxHeight = 18;
constexpr double pawWidth = 16 * Paw::designWidth / Paw::designHeight;

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

std::string pathData(const Paw::Path& path)
{
    const double scale = side / boxWidth;
    const double top = (side - boxHeight * scale) / 2;
    const Paw::Fit fitted = Paw::fit(0, top + 1 * scale, pawWidth * scale, 16 * scale);
    const auto point = [&fitted](Paw::Point p) {
        const Paw::Point q = fitted.map(p);
        return number(q.x) + ' ' + number(q.y);
    };
    std::string out;
    for (const Paw::Segment& segment : path) {
        switch (segment.kind) {
        case Paw::Segment::Kind::move:
            out += 'M' + point(segment.to);
            break;
        case Paw::Segment::Kind::cubic:
            out += 'C' + point(segment.control1) + ' ' + point(segment.control2) + ' ' + point(segment.to);
            break;
        case Paw::Segment::Kind::close:
            out += 'Z';
            break;
        }
    }
    return out;
}

// KDE's stylesheet names the text colour; GTK and GNOME Shell replace every fill with theirs.
// The colour in the file is what a host that recolours nothing shows (waybar): the grey whose
// contrast is about the same against a dark and a light bar.
std::string icon(const char* padColour)
{
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
                      "<style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text{color:#808080;}</style>\n";
    if (!padColour) {
        svg += "<path class=\"ColorScheme-Text\" fill=\"currentColor\" d=\"" + pathData(Paw::path()) + "\"/>\n";
    } else {
        svg += "<path class=\"ColorScheme-Text\" fill=\"currentColor\" d=\"" + pathData(Paw::toes()) + "\"/>\n";
        svg += "<path fill=\"" + std::string(padColour) + "\" style=\"fill:" + padColour + " !important\" d=\""
            + pathData(Paw::pad()) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tavlin_paw_icons DIRECTORY\n";
        return 2;
    }
    // The pads' colours are the tray's (StatusIcon::stateColor).
    const struct {
        const char* name;
        const char* pad;
    } icons[] = {
        {"tavlin-paw-symbolic", nullptr},
        {"tavlin-paw-awake-symbolic", "#30b84c"},
        {"tavlin-paw-display-on-symbolic", "#ffb800"},
        {"tavlin-paw-attention-symbolic", "#f03a2e"},
    };
    for (const auto& entry : icons) {
        const std::string file = std::string(argv[1]) + '/' + entry.name + ".svg";
        std::ofstream out(file, std::ios::trunc);
        out << icon(entry.pad);
        if (!out) {
            std::cerr << "tavlin_paw_icons: cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
