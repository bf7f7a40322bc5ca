/*
 * Parses short SVG path strings and compares the segments they give, then checks the five built-in
 * paw strings and the fitting of the design box into a rectangle. The strings use relative
 * commands while the expected segments are absolute, so the cases also check how the current point
 * is carried along. Parsing ends at the first thing it can't use and keeps the segments added
 * before it.
 */
#include "core/PawPath.h"

#include <gtest/gtest.h>

using namespace tavlin;
using Paw::Point;
using Paw::Segment;
using Kind = Segment::Kind;

namespace {

Segment move(double x, double y) { return {Kind::move, {}, {}, {x, y}}; }
Segment curve(Point c1, Point c2, Point to) { return {Kind::cubic, c1, c2, to}; }
// A close carries the point it returns to, the start of its subpath: (10, 10) after m10 10,
// wherever the last curve ended.
Segment close(double x, double y) { return {Kind::close, {}, {}, {x, y}}; }

// add writes into the path it is given, so starting from an empty one keeps the cases apart.
Paw::Path parse(std::string_view data)
{
    Paw::Path path;
    Paw::add(data, path);
    return path;
}

struct Case {
    const char* name;
    const char* data;
    Paw::Path expected;
};

class PawParser : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(PawParser, Segments)
{
    EXPECT_EQ(parse(GetParam().data), GetParam().expected);
}

// The offsets of a curve count from its starting point: 1 1 2 2 3 3 from (10, 10) ends at (13,
// 13), and the next six numbers count from there. An s command reflects the last control about the
// current point, 2 * (2, 0) - (1, -1) = (3, 1); right after a move or a close the current point
// itself is used. A move after a close counts from the closing point, so m2 0 after closing at (1,
// 1) goes to (3, 1), not to a place relative to (5, 5).
INSTANTIATE_TEST_SUITE_P(Cases, PawParser, ::testing::Values(
    Case{"ImplicitCurveRepeats", "m10 10c1 1 2 2 3 3 1 1 2 2 3 3z",
         {move(10, 10), curve({11, 11}, {12, 12}, {13, 13}), curve({14, 14}, {15, 15}, {16, 16}), close(10, 10)}},
    Case{"TwelveNumbersEndAtSixSix", "m10 10c0 0 0 0 3 3 0 0 0 0 6 6z",
         {move(10, 10), curve({10, 10}, {10, 10}, {13, 13}), curve({13, 13}, {13, 13}, {19, 19}), close(10, 10)}},
    Case{"LeadingNumbersAreAMove", "5 6c0 0 0 0 1 1",
         {move(5, 6), curve({5, 6}, {5, 6}, {6, 7})}},
    Case{"NumbersAfterAMoveAreCurves", "m1 1 0 0 0 0 2 2",
         {move(1, 1), curve({1, 1}, {1, 1}, {3, 3})}},
    Case{"AbsoluteCommandEndsKeepingWhatWasAdded", "m1 1c0 0 0 0 1 1C5 5 5 5 5 5z",
         {move(1, 1), curve({1, 1}, {1, 1}, {2, 2})}},
    Case{"LineCommandEnds", "m1 1l4 4c0 0 0 0 1 1", {move(1, 1)}},
    Case{"IncompleteNumbersAddNothing", "m1 1c1 2 3 4", {move(1, 1)}},
    Case{"IncompleteMoveAddsNothing", "m1", {}},
    Case{"NumbersAfterACloseEnd", "m1 1z 3 3", {move(1, 1), close(1, 1)}},
    Case{"SmoothReflectsTheLastControl", "m0 0c0 0 1 -1 2 0s3 1 4 0",
         {move(0, 0), curve({0, 0}, {1, -1}, {2, 0}), curve({3, 1}, {5, 1}, {6, 0})}},
    Case{"SmoothWithoutACurveStartsAtThePoint", "m2 2s1 1 3 3", {move(2, 2), curve({2, 2}, {3, 3}, {5, 5})}},
    Case{"SmoothAfterACloseStartsAtThePoint", "m2 2c0 0 1 1 1 1zs1 1 3 3",
         {move(2, 2), curve({2, 2}, {3, 3}, {3, 3}), close(2, 2), curve({2, 2}, {3, 3}, {5, 5})}},
    Case{"SecondSubpathMovesFromTheClosePoint", "m1 1c0 0 0 0 4 4zm2 0",
         {move(1, 1), curve({1, 1}, {1, 1}, {5, 5}), close(1, 1), move(3, 1)}},
    Case{"SeparatorsSignsAndFractions", "m1,1\nc+.5 -0.5 .25,1 -1.5 2", {move(1, 1), curve({1.5, 0.5}, {1.25, 2}, {-0.5, 3})}},
    Case{"AStrayLetterEnds", "m1 1 x", {move(1, 1)}}),
    [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

TEST(Paw, TheFiveStringsParseWholeIntoClosedShapes)
{
    // The parser reports no error, so a damaged string would just give a shorter path. The lengths
    // catch lost or added characters, and the close at the end shows that parsing got through.
    const std::size_t lengths[] = {370, 318, 300, 389, 551};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto data = Paw::svg()[i];
        EXPECT_EQ(data.size(), lengths[i]) << "string " << i;
        const Paw::Path shape = parse(data);
        ASSERT_GE(shape.size(), 3u);
        EXPECT_EQ(shape.front().kind, Kind::move);
        EXPECT_EQ(shape.back().kind, Kind::close) << "parsed to the end, string " << i;
        // Only curves may stand between the first and the last segment, so each string is a single
        // subpath.
        for (std::size_t k = 1; k + 1 < shape.size(); ++k)
            EXPECT_EQ(shape[k].kind, Kind::cubic);
    }
    EXPECT_EQ(Paw::path().size(), Paw::toes().size() + Paw::pad().size());
    EXPECT_EQ(&Paw::path(), &Paw::path()) << "built once";
}

TEST(Paw, FitKeepsProportionsAndCentres)
{
    // The scale is the smaller of w / 653.53 and h / 560, and the spare room is split evenly. In
    // the last row the height decides: 56 / 560 = 0.1, the drawing is 65.353 wide, and half of
    // that is taken from the centre, so dx = 10 + 500 - 32.6765.
    struct {
        double x, y, w, h;
        double scale, dx, dy;
    } cases[] = {
        {0, 0, 653.53, 560, 1, 0, 0},
        {0, 0, 100, 100, 100 / 653.53, 0, 50 - 280 * 100 / 653.53}, // a square is limited by its width
        {0, 1, 18.672285714285714, 16, 16 / 560.0, 0, 1},         // the tray's draw rectangle
        {10, 20, 1000, 56, 0.1, 10 + 500 - 32.6765, 20},
    };
    for (const auto& c : cases) {
        const Paw::Fit f = Paw::fit(c.x, c.y, c.w, c.h);
        EXPECT_NEAR(f.scale, c.scale, 1e-9);
        EXPECT_NEAR(f.dx, c.dx, 1e-6);
        EXPECT_NEAR(f.dy, c.dy, 1e-6);
        // The design box maps onto the centre of the rectangle.
        const Point mid = f.map({Paw::designWidth / 2, Paw::designHeight / 2});
        EXPECT_NEAR(mid.x, c.x + c.w / 2, 1e-9);
        EXPECT_NEAR(mid.y, c.y + c.h / 2, 1e-9);
    }
}
