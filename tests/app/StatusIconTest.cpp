/*
 * Checks the tray icon by reading pixels back from the drawn images and comparing them with
 * expected colours and with the theme's icon files. Points are given in the paw's design box; at()
 * turns them into pixels and near() compares the colours, so one toe and one pad can be looked up
 * at different sizes. The ink is shared by the whole process: the size test expects the palette's
 * window text colour, so a test that sets another ink has to give it up again. The last test
 * measures the outline alone, without an icon.
 */
#include "StatusIcon.h"

#include "PawPainterPath.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace tavlin;

namespace {

// A state added to IconState is not picked up here by itself; until it is listed, the loops below
// pass without looking at it.
constexpr IconState allStates[] = {IconState::off, IconState::awake, IconState::displayOn, IconState::attention};

// Where a point of the design box lands in a square image of `side` pixels.
QPoint at(double x, double y, int side)
{
    // The square is 19 units on a side and the paw 16 units high. For side 38 a unit is 2 pixels,
    // top is (38 - 36) / 2 + 2 = 3 and the height is 32, so the paw spans 3 to 35. The drawn icon
    // has to use the same margins, or the points miss their shapes.
    const double unit = side / 19.0;
    const double top = (side - 18 * unit) / 2 + unit;
    const Paw::Fit fit = Paw::fit(0, top, 16 * Paw::designWidth / Paw::designHeight * unit, 16 * unit);
    const Paw::Point p = fit.map({x, y});
    // The cast drops the fraction and so gives the pixel the point lies in: 17.8 is in column 17,
    // where rounding would give 18.
    return QPoint(static_cast<int>(p.x), static_cast<int>(p.y));
}

// A channel may be off by 2 of 255, which leaves room for rounding while drawing. The alpha of `a`
// has to be exactly 255, so a point on a blended edge fails even when its colour is right.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2 &&
           a.alpha() == 255;
}

} // namespace

TEST(StatusIcon, OneIconObjectPerState)
{
    for (IconState state : allStates) {
        // Equal addresses show that a state's icon is one lasting object; the equal cache keys
        // below show that asking again does not change its content.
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
                // The image is measured in device pixels, so the points are worked out for those:
                // 22 at ratio 2.0 is 44 pixels wide.
                const int pixels = static_cast<int>(side * ratio);
                ASSERT_EQ(image.size(), QSize(pixels, pixels)) << "drawn at the size asked for, not scaled";
                EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "transparent around the paw";
                const QColor pad = image.pixelColor(at(326, 450, pixels));
                const QColor toe = image.pixelColor(at(247, 110, pixels));
                EXPECT_TRUE(near(toe, ink)) << toe.name(QColor::HexArgb).toStdString();
                // The toe is in the ink in all four states. The pad is too when off, and otherwise
                // takes the state's colour.
                const QColor expected = state == IconState::off ? ink : StatusIcon::stateColor(state);
                EXPECT_TRUE(near(pad, expected)) << pad.name(QColor::HexArgb).toStdString();
            }
        }
    }
}

TEST(StatusIcon, StateColours)
{
    EXPECT_EQ(StatusIcon::stateColor(IconState::displayOn), QColor::fromRgbF(1.0f, 0.72f, 0.0f));
    // Off answers with an invalid colour, so a caller has to handle that state before using the
    // result, as the size test does.
    EXPECT_FALSE(StatusIcon::stateColor(IconState::off).isValid());
    EXPECT_NE(StatusIcon::stateColor(IconState::awake), StatusIcon::stateColor(IconState::attention));
}

TEST(StatusIcon, TheInkCanBeSetAndGoesBackToThePalettes)
{
    const QColor palette = QGuiApplication::palette().color(QPalette::WindowText);
    StatusIcon::setInk(QColor(0, 200, 0));
    QImage image = StatusIcon::icon(IconState::awake).pixmap(QSize(48, 48)).toImage();
    EXPECT_TRUE(near(image.pixelColor(at(247, 110, 48)), QColor(0, 200, 0))) << "the same icon object draws in the new ink";
    EXPECT_TRUE(near(image.pixelColor(at(326, 450, 48)), StatusIcon::stateColor(IconState::awake))) << "the pad keeps its colour";
    // An invalid colour means "follow the palette again". Without this step the green ink would
    // stay for later tests in the same process.
    StatusIcon::setInk(QColor());
    image = StatusIcon::icon(IconState::awake).pixmap(QSize(48, 48)).toImage();
    EXPECT_TRUE(near(image.pixelColor(at(247, 110, 48)), palette));
}

TEST(StatusIcon, InkThatReadsAgainstThePanel)
{
    struct Case {
        QColor background;
        bool light; // the ink is light
    };
    const Case cases[] = {
        {QColor(0, 0, 0), true},         // GNOME's top bar
        {QColor(0x30, 0x30, 0x30), true}, // a dark theme's panel
        {QColor(0x2B, 0x57, 0x9A), true}, // a saturated blue
        {QColor(0xFF, 0xFF, 0xFF), false},
        {QColor(0xD6, 0xD6, 0xD6), false}, // Xfce's light panel
        {QColor(0xFF, 0xB8, 0x00), false}, // amber
        {QColor(0x77, 0x77, 0x77), true},  // either side of the middle grey: the one that contrasts more
        {QColor(0x88, 0x88, 0x88), false},
    };
    // Just the side of the middle lightness is checked, so the inks may change shade. Amber shows
    // why the background's lightness cut at 128 is not enough: (255 + 0) / 2 is 127, on the dark
    // side, yet dark ink is expected.
    for (const Case& c : cases) {
        const QColor ink = StatusIcon::inkAgainst(c.background);
        EXPECT_EQ(ink.lightness() > 128, c.light) << c.background.name().toStdString();
    }
}

// The theme's icons come from the same path data as the drawn ones, in the same place (their
// colours as hosts draw them: icon_theme_test.py).
TEST(StatusIcon, TheThemesIconsAreTheDrawnPaw)
{
    for (IconState state : allStates) {
        SCOPED_TRACE(StatusIcon::iconName(state).toStdString());
        EXPECT_TRUE(StatusIcon::iconName(state).endsWith(QLatin1String("-symbolic")));
        QFile file(QStringLiteral(TAVLIN_ICONS_DIR "/hicolor/scalable/status/") + StatusIcon::iconName(state) + QStringLiteral(".svg"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        // KDE recolours the class it names in its own stylesheet.
        EXPECT_TRUE(svg.contains("id=\"current-color-scheme\"") && svg.contains("class=\"ColorScheme-Text\""));
        QSvgRenderer renderer(svg);
        ASSERT_TRUE(renderer.isValid());
        const int side = 64;
        QImage drawn(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined content, and the comparison below reads the pixels
        // outside the paw as well.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        renderer.render(&painter, QRectF(0, 0, side, side));
        painter.end();
        const QColor grey(0x80, 0x80, 0x80);
        // The grey has no effect on the result, since the loop compares alpha alone: shape and
        // place, not colour.
        const QImage reference = StatusIcon::draw(state, side, 1.0, grey);
        int differing = 0;
        int covered = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const QColor a = drawn.pixelColor(x, y);
                const QColor b = reference.pixelColor(x, y);
                covered += b.alpha() > 128;
                if (std::abs(a.alpha() - b.alpha()) > 40)
                    ++differing;
            }
        }
        // Guards against two empty images, which would agree everywhere: more than 1024 of the
        // 4096 pixels have to be covered. Differences of up to 40 in alpha pass as edge smoothing,
        // and fewer than 32 pixels may differ by more.
        EXPECT_GT(covered, side * side / 4);
        EXPECT_LT(differing, side / 2) << "of " << covered << " covered pixels";
        if (state != IconState::off) {
            // name() gives lower-case #rrggbb, such as #ffb800 for displayOn, so the file has to
            // spell its colour the same way.
            EXPECT_TRUE(svg.contains(StatusIcon::stateColor(state).name().toLatin1() + " !important")) << "the pad's colour";
        }
    }
}

// A square 200 wide gives a paw about 171.4 high, which leaves about 14.3 above and below. The
// tolerance of 2 at the sides is about 6.5 design units.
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
