#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace tavlin {

// The system symbols the interface names, each with the freedesktop icon-theme names that
// stand for it (symbolic, one-colour icons, looked for in order) and a bundled SVG used when
// the desktop's theme has none of them.
namespace Symbols {

struct Entry {
    std::string_view symbol;
    std::string_view themeNames; // separated by spaces, best first
};

std::span<const Entry> table();
const Entry* find(const QString& symbol);
QStringList themeNames(const QString& symbol);
// The bundled picture: a resource path, empty for an unknown symbol.
QString fallback(const QString& symbol);

// The symbol drawn in one colour at `pixels` (device pixels): the theme's icon when the theme
// has one, else the bundled picture; an empty image for an unknown symbol.
QImage render(const QString& symbol, QSize pixels, const QColor& color);

} // namespace Symbols

} // namespace tavlin
