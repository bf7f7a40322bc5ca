#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace tavlin {

// The paw: four toes above a pad, carried as vector path data in a design box 653.53 wide
// and 560 high (y down), and the parser that turns such data into segments.
namespace Paw {

inline constexpr double designWidth = 653.53;
inline constexpr double designHeight = 560;

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Segment {
    enum class Kind { move, cubic, close };
    Kind kind = Kind::move;
    Point control1; // cubic only
    Point control2; // cubic only
    Point to;       // move and cubic; a close returns to the subpath start
    friend bool operator==(const Segment&, const Segment&) = default;
};

using Path = std::vector<Segment>;

// The five shapes: outer left toe, inner left toe, inner right toe, outer right toe, pad.
const std::array<std::string_view, 5>& svg();

// Appends the shapes of one path string to `path`. Understands the relative commands m, c, s
// and z, numbers after a segment repeating its command (after a move: curves). Anything else,
// numbers after a z or a command with too few numbers ends the string quietly, keeping what
// was added before.
void add(std::string_view data, Path& path);

// Built once on first use.
const Path& path(); // all five shapes
const Path& toes(); // the first four
const Path& pad();  // the fifth

// How the design box is fitted into a rectangle: scaled by the smaller ratio, centred.
struct Fit {
    double scale = 1;
    double dx = 0;
    double dy = 0;
    Point map(Point p) const { return {scale * p.x + dx, scale * p.y + dy}; }
};
Fit fit(double x, double y, double width, double height);

} // namespace Paw

} // namespace tavlin
