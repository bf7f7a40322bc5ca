#include "Looks.h"

#include "PortalSettings.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickStyle>

namespace tavlin {

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kdeGeneral = QStringLiteral("org.kde.kdeglobals.KDE");

} // namespace

Looks& Looks::shared()
{
    static Looks* looks = new Looks();
    return *looks;
}

Looks* Looks::create(QQmlEngine*, QJSEngine*)
{
    Looks* looks = &shared();
    QJSEngine::setObjectOwnership(looks, QJSEngine::CppOwnership);
    return looks;
}

void Looks::apply()
{
    if (applied_)
        return;
    applied_ = true;
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* portal = new PortalSettings(bus, this);
    connect(portal, &PortalSettings::setting, this, &Looks::take);
    portal->start({{appearance, QStringLiteral("color-scheme")},
                   {gnomeInterface, QStringLiteral("enable-animations")},
                   {kdeGeneral, QStringLiteral("AnimationDurationFactor")}});
}

void Looks::take(const QString& group, const QString& key, const QVariant& value)
{
    if (group == appearance && key == QLatin1String("color-scheme")) {
        setDark(value.toUInt() == 1); // 1: prefers dark, 2: prefers light, 0: no preference
    } else if ((group == gnomeInterface && key == QLatin1String("enable-animations")) ||
               (group == kdeGeneral && key == QLatin1String("AnimationDurationFactor"))) {
        const bool reduce = group == gnomeInterface ? !value.toBool() : value.toDouble() == 0.0;
        if (reduce != reduceMotion_) {
            reduceMotion_ = reduce;
            emit reduceMotionChanged();
        }
    }
}

void Looks::setDark(bool dark)
{
    if (dark != prefersDark_) {
        prefersDark_ = dark;
        emit prefersDarkChanged();
    }
    const bool paletteIsDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark && !paletteIsDark) {
        original_ = QGuiApplication::palette();
        QGuiApplication::setPalette(darkPalette());
    } else if (!dark && original_) {
        QGuiApplication::setPalette(*original_);
        original_.reset();
    }
}

QPalette Looks::darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1f, 0x1f, 0x21);
    const QColor text(0xed, 0xed, 0xef);
    const QColor disabled(0x80, 0x80, 0x84);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x44));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x8b, 0xe8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x5a, 0xa6, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace tavlin
