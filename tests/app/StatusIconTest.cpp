#include "StatusIcon.h"

#include "PawPainterPath.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace tavlin;

namespace {

constexpr IconState allStates[] = {IconState::off, IconState::awake, IconState::displayOn, IconState::attention};

// Where a point of the design box lands in a square image of `side` pixels.
QPoint at(double x, double y, int side)
{
    const double unit = side / 19.0;
    const double top = (side - 18 * unit) / 2 + unit;
    const Paw::Fit fit = Paw::fit(0, top, 16 * Paw::designWidth / Paw::designHeight * unit, 16 * unit);
    const Paw::Point p = fit.map({x, y});
    return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2 &&
           a.alpha() == 255;
}

} // namespace

TEST(StatusIcon, OneIconObjectPerState)
{
    for (IconState state : allStates) {
        EXPECT_EQ(&StatusIcon::icon(state), &StatusIcon::icon(state));
        EXPECT_EQ(StatusIcon::icon(state).cacheKey(), StatusIcon::icon(state).cacheKey());
        EXPECT_EQ(StatusIcon::icon(state).isMask(), state == IconState::off);
    }
    EXPECT_NE(StatusIcon::icon(IconState::awake).cacheKey(), StatusIcon::icon(IconState::attention).cacheKey());
}

TEST(StatusIcon, CrispAtEveryTraySizeAndItsDoubleForm)
{
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    const QList<QSize> offered = StatusIcon::icon(IconState::off).availableSizes();
    for (int side : {16, 22, 24, 32, 48}) {
        EXPECT_TRUE(offered.contains(QSize(side, side))) << side;
        for (qreal ratio : {1.0, 2.0}) {
            for (IconState state : allStates) {
                SCOPED_TRACE(::testing::Message() << side << "px x" << ratio << " state " << static_cast<int>(state));
                const QImage image = StatusIcon::icon(state).pixmap(QSize(side, side), ratio).toImage();
                const int pixels = static_cast<int>(side * ratio);
                ASSERT_EQ(image.size(), QSize(pixels, pixels)) << "drawn at the size asked for, not scaled";
                EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "transparent around the paw";
                const QColor pad = image.pixelColor(at(326, 450, pixels));
                const QColor toe = image.pixelColor(at(247, 110, pixels));
                EXPECT_TRUE(near(toe, ink)) << toe.name(QColor::HexArgb).toStdString();
                const QColor expected = state == IconState::off ? ink : StatusIcon::stateColor(state);
                EXPECT_TRUE(near(pad, expected)) << pad.name(QColor::HexArgb).toStdString();
            }
        }
    }
}

TEST(StatusIcon, StateColours)
{
    EXPECT_EQ(StatusIcon::stateColor(IconState::displayOn), QColor::fromRgbF(1.0f, 0.72f, 0.0f));
    EXPECT_FALSE(StatusIcon::stateColor(IconState::off).isValid());
    EXPECT_NE(StatusIcon::stateColor(IconState::awake), StatusIcon::stateColor(IconState::attention));
}

TEST(PawPainterPath, FillsASquareByItsWidthWithEqualSpaceAboveAndBelow)
{
    const QRectF square(10, 20, 200, 200);
    const QRectF bounds = Paw::painterPath(Paw::path(), square).boundingRect();
    // The outline reaches the design box's sides, to within a few design units.
    EXPECT_NEAR(bounds.left(), square.left(), 2.0);
    EXPECT_NEAR(bounds.right(), square.right(), 2.0);
    EXPECT_NEAR(bounds.top() - square.top(), square.bottom() - bounds.bottom(), 1.0);
    EXPECT_NEAR(bounds.height(), 200 * 560 / 653.53, 1.0);
}
