/*
 * Keeps one dark-or-light state and one reduced-motion flag for the whole process, and pushes the
 * matching colours to the application's palette, to each followed window and to QML. apply() sets
 * the style and a first palette, then subscribes to the desktop portal. Each setting that arrives
 * goes to take(), and a change of scheme goes on to setDark(), which repaints the windows before
 * it signals. Both palette() for the controls and colors() for QML bindings draw on the same
 * Scheme, so the two agree once a change is done.
 */
#include "Looks.h"

#include "PortalSettings.h"
#include "core/Scheme.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <algorithm>

namespace tavlin {

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kdeGeneral = QStringLiteral("org.kde.kdeglobals.KDE");

// Colour channels run from 0 to 255 while alpha is already a fraction: a red of 51 becomes 51 /
// 255 = 0.2, and an alpha of 0.5 passes through as it is.
QColor qcolor(Scheme::Color c)
{
    return QColor::fromRgbF(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, static_cast<float>(c.alpha));
}

// The palette's roles by the names Qt Quick's palette groups give them.
struct Role {
    const char* name;
    QPalette::ColorRole role;
};
// paint() sets these by name. A name that matches no property of the palette group would only
// create a dynamic property, and that colour would silently stay as it was.
constexpr Role roles[] = {
    {"alternateBase", QPalette::AlternateBase}, {"base", QPalette::Base},
    {"brightText", QPalette::BrightText},       {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},       {"dark", QPalette::Dark},
    {"highlight", QPalette::Highlight},         {"highlightedText", QPalette::HighlightedText},
    {"light", QPalette::Light},                 {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},     {"mid", QPalette::Mid},
    {"midlight", QPalette::Midlight},           {"placeholderText", QPalette::PlaceholderText},
    {"shadow", QPalette::Shadow},               {"text", QPalette::Text},
    {"toolTipBase", QPalette::ToolTipBase},     {"toolTipText", QPalette::ToolTipText},
    {"window", QPalette::Window},               {"windowText", QPalette::WindowText},
};

} // namespace

Looks& Looks::shared()
{
    // Created on first use and not deleted, so no destructor runs during static teardown, after
    // the application object is gone.
    static Looks* looks = new Looks();
    return *looks;
}

Looks* Looks::create(QQmlEngine*, QJSEngine*)
{
    Looks* looks = &shared();
    // The QML engine takes ownership of what a singleton's create() returns unless told otherwise.
    // It would then delete the object that shared() still hands out.
    QJSEngine::setObjectOwnership(looks, QJSEngine::CppOwnership);
    return looks;
}

void Looks::apply()
{
    if (applied_)
        return;
    // Set before the bus is tried, so a run without a session bus keeps the light palette and
    // later calls do not try again.
    applied_ = true;
    // setStyle() has to run before any QML that imports Quick Controls is loaded. A style named in
    // the environment is respected by not calling it; an empty variable counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE"))
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Needed even though light is the default: setDark(false) returns early while the flag is
    // already false, so a "light" answer alone would never install the scheme's palette.
    QGuiApplication::setPalette(palette(prefersDark_));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* portal = new PortalSettings(bus, this);
    // Connected before start(), so that no answer is emitted with nobody listening.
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
        // GNOME's key says whether animations run, KDE's is a duration factor: false or a factor
        // of 0 reduces motion, a factor of 0.5 does not. Both feed one flag, so the last to arrive
        // decides.
        const bool reduce = group == gnomeInterface ? !value.toBool() : value.toDouble() == 0.0;
        if (reduce != reduceMotion_) {
            reduceMotion_ = reduce;
            emit reduceMotionChanged();
        }
    }
}

void Looks::setDark(bool dark)
{
    if (dark == prefersDark_)
        return;
    // Stored before the loop below, because paint() reads the member and not the argument.
    prefersDark_ = dark;
    QGuiApplication::setPalette(palette(dark));
    // Destroyed windows have become null in the list. They must go before the loop, since paint()
    // dereferences its argument unchecked.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), nullptr), windows_.end());
    for (const QPointer<QQuickWindow>& window : windows_)
        paint(window);
    // Emitted last, so that handlers find the palettes already changed. It is also the
    // notification for `colors`.
    emit prefersDarkChanged();
}

// May be called again for the same window: it is repainted but not listed twice. The sweep here
// keeps the list from growing when windows come and go without a change of scheme.
void Looks::follow(QQuickWindow* window)
{
    if (!window)
        return;
    windows_.erase(std::remove(windows_.begin(), windows_.end(), nullptr), windows_.end());
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.emplace_back(window);
    paint(window);
}

// Every role of every colour group, set on the window's own palette, which its items, pop-ups
// and dialogs inherit.
void Looks::paint(QQuickWindow* window) const
{
    // Reached through the property system because the class of a window's palette is not part of
    // Qt's public API.
    auto* own = window->property("palette").value<QObject*>();
    if (!own)
        return;
    const QPalette p = palette(prefersDark_);
    const std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    for (const auto& [groupName, group] : groups) {
        auto* target = own->property(groupName).value<QObject*>();
        if (!target)
            continue;
        for (const Role& r : roles)
            target->setProperty(r.name, p.color(group, r.role));
    }
}

// Built anew at each read for the current scheme. The keys are the names QML looks up, so renaming
// one makes its bindings undefined without an error here.
QVariantMap Looks::colors() const
{
    const Scheme::Colors& c = Scheme::colors(prefersDark_);
    return {
        {QStringLiteral("window"), qcolor(c.window)},
        {QStringLiteral("text"), qcolor(c.text)},
        {QStringLiteral("secondary"), qcolor(c.secondary)},
        {QStringLiteral("tertiary"), qcolor(c.tertiary)},
        {QStringLiteral("tile"), qcolor(c.tile)},
        {QStringLiteral("fill"), qcolor(c.fill)},
        {QStringLiteral("separator"), qcolor(c.separator)},
        {QStringLiteral("edge"), qcolor(c.edge)},
        {QStringLiteral("button"), qcolor(c.button)},
        {QStringLiteral("buttonText"), qcolor(c.buttonText)},
        {QStringLiteral("base"), qcolor(c.base)},
        {QStringLiteral("hint"), qcolor(c.hint)},
        {QStringLiteral("accent"), qcolor(c.accent)},
        {QStringLiteral("accentText"), qcolor(c.accentText)},
        {QStringLiteral("highlight"), qcolor(c.highlight)},
        {QStringLiteral("highlightText"), qcolor(c.highlightText)},
        {QStringLiteral("switchOff"), qcolor(c.switchOff)},
        {QStringLiteral("knob"), qcolor(c.knob)},
        {QStringLiteral("red"), qcolor(c.red)},
        {QStringLiteral("orange"), qcolor(c.orange)},
        {QStringLiteral("orangeFill"), qcolor(c.orangeFill)},
        {QStringLiteral("green"), qcolor(c.green)},
        {QStringLiteral("greenFill"), qcolor(c.greenFill)},
        {QStringLiteral("disabledText"), qcolor(c.disabledText)},
        {QStringLiteral("noticeTint"), Scheme::noticeTint},
    };
}

QPalette Looks::palette(bool dark)
{
    const Scheme::Colors& c = Scheme::colors(dark);
    QPalette p;
    const QColor window = qcolor(c.window);
    const QColor text = qcolor(c.text);
    const QColor disabled = qcolor(c.disabledText);
    const QColor edge = qcolor(c.edge);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, qcolor(c.base));
    p.setColor(QPalette::AlternateBase, qcolor(c.tile));
    p.setColor(QPalette::ToolTipBase, qcolor(c.base));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, qcolor(c.hint));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, qcolor(c.button));
    p.setColor(QPalette::ButtonText, qcolor(c.buttonText));
    p.setColor(QPalette::BrightText, Qt::white);
    // Fusion draws the frames of buttons and fields from these: the edge keeps them visible.
    p.setColor(QPalette::Light, dark ? qcolor(c.fill) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, qcolor(c.fill));
    p.setColor(QPalette::Mid, edge);
    p.setColor(QPalette::Dark, edge);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, qcolor(c.highlight));
    p.setColor(QPalette::HighlightedText, qcolor(c.highlightText));
    p.setColor(QPalette::Link, qcolor(c.accentText));
    p.setColor(QPalette::LinkVisited, qcolor(c.accentText));
    // setColor() without a group writes all three groups, so this loop must stay after the calls
    // above. Text first gets the normal colour everywhere, then only its Disabled entry is
    // replaced.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

} // namespace tavlin
