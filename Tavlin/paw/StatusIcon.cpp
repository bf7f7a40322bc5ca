/*
 * Draws the tray's paw at the size asked for and wraps it in QIcons that keep no pixels. icon()
 * keeps one QIcon per state, each around a PawEngine that holds nothing but that state. When Qt
 * wants a picture, the engine reads ink() and passes it with the size to draw(), which fills the
 * vector paths into a new image. The ink is the one shared setting: setInk() stores it, and since
 * it is read at drawing time, icons already handed out use it at their next request.
 */
#include "StatusIcon.h"

#include "PawPainterPath.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>
#include <map>

namespace tavlin {

namespace {

// The tray image's box and the paw's rectangle in it: 16 high, as wide as the paw is then.
constexpr double boxWidth = 19;
constexpr double boxHeight = 18;
constexpr double pawWidth = 16 * Paw::designWidth / Paw::designHeight; // 18.672285714285714

// A default-made QColor is invalid, and that is what ink() takes as "not set", so the palette
// rules until setInk() is given a valid colour.
QColor& inkOverride()
{
    static QColor chosen;
    return chosen;
}

// Draws on every request, so each size comes from the vectors and the colours follow the palette.
class PawEngine final : public QIconEngine {
public:
    explicit PawEngine(IconState state) : state_(state) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // The rectangle is in logical units while draw() wants device pixels, so the side is
        // multiplied by the device's ratio: a side of 22 at ratio 2 gives a 44-pixel image,
        // painted back into a 22-wide square.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = std::min(rect.width(), rect.height());
        const QImage image = StatusIcon::draw(state_, qRound(side * ratio), ratio, StatusIcon::ink());
        // The largest square is centred in the rectangle: in one 30 wide and 22 high it starts 4
        // to the right of the left edge.
        painter->drawImage(QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side), image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override
    {
        // Here the scale only labels the image and does not multiply the size: 44 by 44 at scale 2
        // stays 44 pixels and shows as 22. Multiplying as paint() does would double it.
        return QPixmap::fromImage(StatusIcon::draw(state_, std::min(size.width(), size.height()), scale, StatusIcon::ink()));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The picture is square, so the shorter side decides: a request for 30 by 22 is answered
        // with 22 by 22.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    QString key() const override { return QStringLiteral("TavlinPaw"); }
    QIconEngine* clone() const override { return new PawEngine(state_); }
    QString iconName() override { return QString(); }

private:
    IconState state_;
};

} // namespace

void StatusIcon::setInk(const QColor& ink)
{
    inkOverride() = ink;
}

QColor StatusIcon::ink()
{
    const QColor& chosen = inkOverride();
    return chosen.isValid() ? chosen : QGuiApplication::palette().color(QPalette::WindowText);
}

QColor StatusIcon::inkAgainst(const QColor& background)
{
    // Relative luminance and contrast ratio as WCAG reckons them; whichever ink contrasts more.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        // The channels must be made linear before they are weighted. The weights add up to 1, so
        // white gives 1 and black 0.
        return 0.2126f * linear(c.redF()) + 0.7152f * linear(c.greenF()) + 0.0722f * linear(c.blueF());
    };
    const QColor light(0xF2, 0xF2, 0xF2);
    const QColor dark(0x1E, 0x1E, 0x1E);
    const float behind = luminance(background);
    // Each ratio puts the colour expected to be lighter on top and drops below 1 when it is not,
    // which makes the other ink win. On white the light ink gets about 0.9 and the dark one about
    // 17, so dark is chosen; on black it is about 19 against 0.8, so light is.
    const float againstLight = (luminance(light) + 0.05f) / (behind + 0.05f);
    const float againstDark = (behind + 0.05f) / (luminance(dark) + 0.05f);
    return againstLight >= againstDark ? light : dark;
}

QString StatusIcon::iconName(IconState state)
{
    // Off leaves the switch and takes the plain name at the end, as would a value outside the
    // listed ones.
    switch (state) {
    case IconState::off:
        break;
    case IconState::awake:
        return QStringLiteral("tavlin-paw-awake-symbolic");
    case IconState::displayOn:
        return QStringLiteral("tavlin-paw-display-on-symbolic");
    case IconState::attention:
        return QStringLiteral("tavlin-paw-attention-symbolic");
    }
    return QStringLiteral("tavlin-paw-symbolic");
}

QColor StatusIcon::stateColor(IconState state)
{
    switch (state) {
    case IconState::awake:
        return QColor(0x30, 0xB8, 0x4C); // a green that reads on dark and light panels
    case IconState::displayOn:
        return QColor::fromRgbF(1.0f, 0.72f, 0.0f);
    case IconState::attention:
        return QColor(0xF0, 0x3A, 0x2E);
    case IconState::off:
        break;
    }
    return {};
}

bool StatusIcon::isMask(IconState state)
{
    return state == IconState::off;
}

QImage StatusIcon::draw(IconState state, int devicePixels, qreal devicePixelRatio, const QColor& ink)
{
    // A size of zero or less becomes one pixel, since a painter cannot begin on an empty image.
    const int side = std::max(1, devicePixels);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image); // in device pixels: the ratio is set once the drawing is done
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The design box, scaled to the square and centred, in device pixels.
    const double scale = side / boxWidth;
    // At side 22 the scale is about 1.158, so the box is 20.84 high and starts 0.58 down. The paw
    // begins one box unit lower, at 1.74, and is 18.53 high.
    const double top = (side - boxHeight * scale) / 2;
    const QRectF paw(0, top + 1 * scale, pawWidth * scale, 16 * scale);
    // Off has no colour of its own, as stateColor() is invalid for it, so the whole paw is filled
    // with ink; the other states split it into toes and pad.
    if (state == IconState::off) {
        p.fillPath(Paw::painterPath(Paw::path(), paw), ink);
    } else {
        p.fillPath(Paw::painterPath(Paw::toes(), paw), ink);
        p.fillPath(Paw::painterPath(Paw::pad(), paw), stateColor(state));
    }
    p.end();
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

const QIcon& StatusIcon::icon(IconState state)
{
    static std::map<IconState, QIcon> cache;
    auto found = cache.find(state);
    if (found == cache.end()) {
        // The QIcon takes ownership of the engine. Map entries do not move when others are added,
        // so references returned earlier stay good.
        QIcon made(new PawEngine(state));
        made.setIsMask(isMask(state));
        found = cache.emplace(state, made).first;
    }
    return found->second;
}

} // namespace tavlin
