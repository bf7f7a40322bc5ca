/*
 * Turns compact relative path strings into segments with absolute coordinates, and computes how
 * the design box fits a rectangle. add() runs a Scanner over one string, tracks the current point,
 * the subpath start and the last control point, and appends to the caller's path. build() feeds it
 * a range of the strings from svg(), and path(), toes() and pad() each keep one such result in a
 * function-local static. fit() is independent of the parsing and yields only the scale and offsets
 * that Fit::map applies.
 */
#include "core/PawPath.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tavlin::Paw {

namespace {

// A cursor over text it does not own, so the text must outlive it. next() and back() check no
// bounds: call next() only after atEnd() gave false, and back() only after next().
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void skipSpace()
    {
        // Commas count as blanks. A tab or carriage return does not, so it ends the parse in
        // add().
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',' || text_[pos_] == '\n'))
            ++pos_;
    }
    bool atEnd()
    {
        skipSpace();
        return pos_ >= text_.size();
    }
    char next() { return text_[pos_++]; }
    void back() { --pos_; }

    // A decimal number: optional sign, digits, optional fraction; no exponent.
    std::optional<double> number()
    {
        skipSpace();
        std::size_t end = pos_;
        if (end < text_.size() && (text_[end] == '-' || text_[end] == '+'))
            ++end;
        // Counts digits on both sides of the point, so ".5" and "5." pass while "-" or "." alone
        // fails.
        std::size_t digits = 0;
        while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
            ++end, ++digits;
        if (end < text_.size() && text_[end] == '.') {
            ++end;
            while (end < text_.size() && text_[end] >= '0' && text_[end] <= '9')
                ++end, ++digits;
        }
        if (digits == 0)
            return std::nullopt;
        // std::from_chars accepts a leading minus but not a plus, so a plus is stepped over first.
        const char* first = text_.data() + pos_;
        if (*first == '+')
            ++first;
        double value = 0;
        const auto [ptr, error] = std::from_chars(first, text_.data() + end, value, std::chars_format::fixed);
        if (error != std::errc() || ptr != text_.data() + end)
            return std::nullopt;
        // Moved only on success; a failed read leaves the cursor at the start of the number.
        pos_ = end;
        return value;
    }

    template <std::size_t N>
    std::optional<std::array<double, N>> numbers()
    {
        std::array<double, N> values{};
        for (double& value : values) {
            const auto read = number();
            if (!read)
                return std::nullopt;
            value = *read;
        }
        return values;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

Point plus(Point p, double dx, double dy)
{
    return {p.x + dx, p.y + dy};
}

// Shapes are joined into one path because add() appends. The range must stay within the five
// strings, as the index is unchecked.
Path build(std::size_t first, std::size_t count)
{
    Path path;
    for (std::size_t i = first; i < first + count; ++i)
        add(svg()[i], path);
    return path;
}

} // namespace

const std::array<std::string_view, 5>& svg()
{
    // The order matters: toes() takes entries 0 to 3 and pad() takes entry 4.
    static constexpr std::array<std::string_view, 5> strings = {
        "m132.46 350.97c0.06 0 0.11 0 0.17 0 16.02 -6.55 28.51 -19.29 35.92 -37.03 11.28 -26.87 9.65 -62.87 -4.22 -96.46 -19.29 -46.34 -57.1 -77.51 -94.05 -77.51 -7.84 0 -15.59 1.46 -22.91 4.31 -0.06 0 -0.11 0 -0.17 0 -16.02 6.46 -28.42 19.29 -35.92 37.03 -11.28 26.87 -9.65 62.87 4.22 96.46 19.29 46.34 57.1 77.51 94.05 77.51 7.84 0 15.59 -1.46 22.82 -4.31 0.03 0 0.06 0 0.09 0z",
        "m184.14 189.57c16.02 20.07 36.35 31.18 57.19 31.18 2.84 0 5.68 -0.17 8.53 -0.6 43.58 -6.37 70.71 -59.6 61.75 -121.1 -3.7 -25.84 -13.69 -49.95 -27.99 -67.87 -15.85 -20.07 -36.17 -31.18 -57.1 -31.18 -2.84 0 -5.68 0.17 -8.53 0.6 -43.58 6.37 -70.71 59.6 -61.75 121.1 3.7 25.84 13.69 49.95 27.91 67.78 0 0.03 0 0.06 0 0.09z",
        "m403.76 220.06c2.84 0.43 5.68 0.6 8.53 0.6 20.93 0 41.17 -11.02 57.19 -31.18 14.21 -17.91 24.12 -41.94 27.91 -67.78 8.87 -61.49 -18.26 -114.72 -61.84 -121.1 -2.84 -0.43 -5.68 -0.6 -8.53 -0.6 -20.84 0 -41.25 11.11 -57.19 31.09 -14.3 17.83 -24.2 41.94 -27.91 67.87 -8.87 61.49 18.26 114.72 61.84 121.1z",
        "m642.25 181.38c-7.49 -17.74 -19.9 -30.58 -35.92 -37.03 -0.09 0 -0.17 0 -0.26 0 -7.32 -2.93 -15.07 -4.39 -22.91 -4.39 -0.29 0 -0.57 0 -0.86 0 -36.69 0.52 -74.07 31.69 -93.1 77.51 -13.95 33.5 -15.59 69.59 -4.31 96.38 7.49 17.74 19.9 30.58 36 37.03 0.06 0 0.11 0 0.17 0 7.32 2.93 15.07 4.39 22.91 4.39 37.03 0 74.84 -31.18 94.22 -77.6 13.78 -33.5 15.33 -69.5 4.05 -96.38 0 0.03 0 0.06 0 0.09z",
        "m495.75 378.96c-21.1 -12.75 -41.08 -24.72 -54.17 -46.34 -36 -59.77 -57.79 -95.77 -114.81 -95.77 -57.02 0 -78.81 36.09 -114.89 95.86 -13.09 21.62 -33.07 33.68 -54.35 46.42 -24.29 14.64 -49.44 29.71 -60.29 59.43 -4.22 10.68 -6.37 22.13 -6.29 33.68 0 48.4 37.72 87.76 83.97 87.76 46.25 0 49.26 -8.27 76.22 -17.05 25.84 -8.44 52.62 -17.14 75.71 -17.14 23.08 0 49.78 8.7 75.53 17.14 26.87 8.7 52.11 16.97 76.14 16.97 46.25 0 83.8 -39.36 83.8 -87.76 0 -11.54 -2.15 -22.91 -6.37 -33.68 -10.85 -29.71 -36 -44.87 -60.29 -59.43 0.03 -0.03 0.06 -0.06 0.09 -0.09z",
    };
    return strings;
}

void add(std::string_view data, Path& path)
{
    Scanner scan(data);
    Point current;
    Point start;
    Point lastControl;
    bool afterCurve = false;
    // Data that opens with bare numbers is therefore read as a move.
    char implicit = 'm';
    while (!scan.atEnd()) {
        char command = scan.next();
        if (command != 'm' && command != 'c' && command != 's' && command != 'z') {
            // Put back so that number() sees the whole number. An unknown letter fails there too,
            // which ends the parse instead of looping on it.
            scan.back();
            if (implicit == 'z')
                return; // numbers after a close
            command = implicit;
        }
        switch (command) {
        case 'm': {
            const auto n = scan.numbers<2>();
            if (!n)
                return;
            current = plus(current, (*n)[0], (*n)[1]);
            path.push_back({Segment::Kind::move, {}, {}, current});
            start = current;
            afterCurve = false;
            implicit = 'c';
            // Skips the assignment after the switch, which would make the next bare numbers
            // another move.
            continue; // numbers after a move are curves
        }
        case 'c': {
            const auto n = scan.numbers<6>();
            if (!n)
                return;
            const auto& v = *n;
            // All three points are relative to where the curve starts, so current changes only
            // after both controls are computed. From (10, 10), "c1 2 3 4 5 6" gives controls (11,
            // 12) and (13, 14) and the end (15, 16).
            const Point c1 = plus(current, v[0], v[1]);
            const Point c2 = plus(current, v[2], v[3]);
            current = plus(current, v[4], v[5]);
            path.push_back({Segment::Kind::cubic, c1, c2, current});
            lastControl = c2;
            afterCurve = true;
            break;
        }
        case 's': {
            const auto n = scan.numbers<4>();
            if (!n)
                return;
            const auto& v = *n;
            // Mirrors the previous curve's second control through the current point, for a smooth
            // join: current (10, 10) and lastControl (8, 7) give (12, 13). Without a curve just
            // before, the control is the current point itself.
            const Point c1 = afterCurve ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
            const Point c2 = plus(current, v[0], v[1]);
            current = plus(current, v[2], v[3]);
            path.push_back({Segment::Kind::cubic, c1, c2, current});
            lastControl = c2;
            afterCurve = true;
            break;
        }
        case 'z':
            path.push_back({Segment::Kind::close, {}, {}, start});
            // Relative commands after a close count from the subpath start, not from the end of
            // the last curve.
            current = start;
            afterCurve = false;
            break;
        }
        implicit = command;
    }
}

const Path& path()
{
    static const Path all = build(0, 5);
    return all;
}

const Path& toes()
{
    static const Path shapes = build(0, 4);
    return shapes;
}

const Path& pad()
{
    static const Path shape = build(4, 1);
    return shape;
}

Fit fit(double x, double y, double width, double height)
{
    // The smaller ratio keeps the whole box inside. A rectangle at 0, 0 of 653.53 by 1120 has
    // ratios 1 and 2, so scale is 1, dx 0 and dy 560 - 280 = 280.
    const double scale = std::min(width / designWidth, height / designHeight);
    return {scale, x + width / 2 - scale * designWidth / 2, y + height / 2 - scale * designHeight / 2};
}

} // namespace tavlin::Paw
