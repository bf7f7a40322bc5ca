/*
 * Turns a symbol name into a one-colour picture. A constant table maps the names to theme icons,
 * and find guards the other lookups, so a name outside the table gives no theme names, no resource
 * path and a null image. render tries the theme icons in table order, falls back to the bundled
 * SVG, and then recolours whatever was drawn.
 */
#include "Symbols.h"

#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

namespace tavlin {

namespace {

// The symbol is also the bundled file's name, so a new row needs an SVG of that name in the
// resources. For example, battery.75percent tries battery-level-80-symbolic, then
// battery-good-symbolic, then battery.75percent.svg.
constexpr Symbols::Entry entries[] = {
    {"laptopcomputer", "computer-laptop-symbolic computer-laptop"},
    {"sun.max.fill", "display-brightness-symbolic weather-clear-symbolic"},
    {"timer", "preferences-system-time-symbolic alarm-symbolic"},
    {"battery.0percent", "battery-level-0-symbolic battery-empty-symbolic battery-caution-symbolic"},
    {"battery.25percent", "battery-level-20-symbolic battery-low-symbolic"},
    {"battery.50percent", "battery-level-50-symbolic battery-good-symbolic"},
    {"battery.75percent", "battery-level-80-symbolic battery-good-symbolic"},
    {"battery.100percent", "battery-level-100-symbolic battery-full-symbolic"},
    {"battery.100percent.bolt", "battery-level-100-charged-symbolic battery-full-charging-symbolic"},
    {"powerplug.fill", "ac-adapter-symbolic"},
    {"exclamationmark.triangle", "dialog-warning-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
    {"xmark.octagon.fill", "dialog-error-symbolic"},
    {"info.circle", "dialog-information-symbolic"},
    {"info.circle.fill", "dialog-information-symbolic"},
    {"clock", "document-open-recent-symbolic alarm-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic object-select-symbolic"},
    {"exclamationmark.circle.fill", "emblem-important-symbolic dialog-warning-symbolic"},
    {"circle.dashed", "content-loading-symbolic process-working-symbolic"},
    {"gearshape", "preferences-system-symbolic emblem-system-symbolic"},
    {"lock.shield", "security-high-symbolic channel-secure-symbolic"},
    {"lock.shield.fill", "security-high-symbolic channel-secure-symbolic"},
    {"bell.badge.fill", "preferences-system-notifications-symbolic notifications-symbolic"},
    {"trash.fill", "user-trash-symbolic"},
    {"power", "system-shutdown-symbolic system-log-out-symbolic"},
};

QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

} // namespace

std::span<const Symbols::Entry> Symbols::table()
{
    return entries;
}

const Symbols::Entry* Symbols::find(const QString& symbol)
{
    // The match is exact and case-sensitive; the returned pointer stays valid because the table is
    // static.
    for (const Entry& entry : entries) {
        if (text(entry.symbol) == symbol)
            return &entry;
    }
    return nullptr;
}

QStringList Symbols::themeNames(const QString& symbol)
{
    const Entry* entry = find(symbol);
    return entry ? text(entry->themeNames).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
}

QString Symbols::fallback(const QString& symbol)
{
    return find(symbol) ? QStringLiteral(":/qt/qml/Tavlin/Views/symbols/") + symbol + QStringLiteral(".svg") : QString();
}

QImage Symbols::render(const QString& symbol, QSize pixels, const QColor& color)
{
    if (!find(symbol) || pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and leftover alpha would show up in the recolouring
    // below.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is handed back.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        bool drawn = false;
        for (const QString& name : themeNames(symbol)) {
            if (QIcon::hasThemeIcon(name)) {
                QIcon::fromTheme(name).paint(&p, QRect(QPoint(), pixels));
                drawn = true;
                break;
            }
        }
        if (!drawn) {
            QSvgRenderer svg(fallback(symbol));
            svg.render(&p, QRectF(QPointF(), QSizeF(pixels)));
        }
        // One colour: keep the shape, take the colour (symbolic icons are drawn this way).
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn multiplies the colour by the alpha already there: a half-opaque pixel becomes
        // the colour at half opacity, and empty areas stay empty.
        p.fillRect(image.rect(), color);
    }
    return image;
}

} // namespace tavlin
