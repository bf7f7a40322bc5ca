#include "TrayItem.h"

#include "MenuBarLabel.h"
#include "StatusIcon.h"

#include "support/BuildInfo.h"

#include "PanelPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <qpa/qplatformnativeinterface.h>

namespace tavlin {

TrayItem::TrayItem(SessionController& engine, Preferences& preferences, MenuBarPanelModel& rows, QDBusConnection bus,
                   const QString& id, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences), sni_(bus, id),
      trayMenu_(rows, bus, [this] { emit panelRequested(menuAnchor()); })
{
    if (trayMenu_.exporter().registered())
        sni_.setMenu(QString::fromLatin1(TrayMenu::path));
    // The icons of the theme: installed into the prefix's hicolor, or written into the build tree.
    const Installation& installation = Installation::current();
    const QString icons = installation.installed() ? installation.prefix + QStringLiteral("/share/icons")
                                                   : QStringLiteral(TAVLIN_BUILD_ICONS);
    if (QFileInfo::exists(icons)) {
        sni_.setIconThemePath(icons);
        trayMenu_.exporter().setIconThemePath({icons});
    }
    sni_.setAttentionIconName(StatusIcon::iconName(IconState::attention));
    buildMenu();
    // A change of the theme (dark, light) or of the tray's colours redraws the paw at once.
    qApp->installEventFilter(this);
    connect(&trayColors_, &XEmbedTrayColors::changed, this, &TrayItem::redraw);
    connect(&sni_, &StatusNotifierItem::activated, this, [this](QPoint at) {
        lastClick_ = at;
        emit activated(QRect(at, QSize(1, 1)));
    });
    connect(&sni_, &StatusNotifierItem::contextMenuRequested, this, &TrayItem::showMenu);
    connect(&sni_, &StatusNotifierItem::presenceChanged, this, &TrayItem::choose);
    connect(&engine_, &SessionController::changed, this, &TrayItem::update);
    connect(&preferences_, &Preferences::showTimeInMenuBarChanged, this, &TrayItem::update);
}

TrayItem::~TrayItem() = default;

// The menu of ours, for XEmbed trays and hosts that ask for it: the same rows, read afresh
// each time it opens, so that the quit row names what quitting does at that moment.
void TrayItem::buildMenu()
{
    connect(&menu_, &QMenu::aboutToShow, this, [this] {
        menu_.clear();
        for (const MenuEntry& entry : trayMenu_.entries()) {
            if (entry.type == MenuEntry::Type::separator) {
                menu_.addSeparator();
                continue;
            }
            const int id = entry.id;
            QAction* action = menu_.addAction(QString::fromStdString(entry.label));
            connect(action, &QAction::triggered, this, [this, id] { trayMenu_.activate(id); });
        }
    });
}

void TrayItem::show()
{
    shown_ = true;
    update();
    sni_.start();
    choose();
}

// The StatusNotifierItem while a watcher takes it; else Qt's icon, which docks in an XEmbed
// tray. Never both, so that no host shows the paw twice.
void TrayItem::choose()
{
    if (!shown_)
        return;
    if (sni_.watcherPresent()) {
        fallback_.reset();
    } else if (!fallback_) {
        fallback_ = std::make_unique<QSystemTrayIcon>();
        fallback_->setContextMenu(&menu_);
        connect(fallback_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit activated(geometry());
        });
        shownState_ = -1;
        trayColors_.watch();
        update();
        fallback_->show();
        // Qt docks its icon only in a tray that is there when the icon is shown; a tray that
        // comes later (a panel that starts after Tavlin at login) gets it shown again.
        if (!trayWatched_) {
            trayWatched_ = true;
            QObject::connect(QGuiApplication::platformNativeInterface(), SIGNAL(systemTrayWindowChanged(QScreen*)), this,
                             SLOT(trayWindowChanged()));
        }
    }
    // A watcher that is there takes the item (its answer may still be on its way).
    const bool present = sni_.watcherPresent() || QSystemTrayIcon::isSystemTrayAvailable();
    if (present != present_) {
        present_ = present;
        emit presentChanged(present);
    }
}

bool TrayItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        redraw();
    return QObject::eventFilter(watched, event);
}

void TrayItem::redraw()
{
    shownState_ = -1;
    update();
}

// The toes' colour (and the resting paw's) in the pixmaps. An XEmbed tray's own foreground, else
// one that reads against the tray; elsewhere the theme's (hosts that recolour take the icon's name).
QColor TrayItem::ink() const
{
    if (!fallback_)
        return {};
    if (const auto foreground = trayColors_.foreground())
        return *foreground;
    const QRect icon = fallback_->geometry();
    const qreal ratio = qApp->devicePixelRatio();
    if (const auto background = trayColors_.background(QRect((icon.topLeft() * ratio), QSize(1, 1))))
        return StatusIcon::inkAgainst(*background);
    return {};
}

void TrayItem::trayWindowChanged()
{
    trayColors_.watch();
    if (fallback_ && QSystemTrayIcon::isSystemTrayAvailable()) {
        fallback_->hide();
        fallback_->show();
    }
    choose();
}

// The pointer is on the menu, under the icon. Through Xwayland the pointer is known only over
// X11 windows (not over the shell's menu): there the place of the last click on the icon, else
// the top right corner, where GNOME's AppIndicator extension puts the icons.
QRect TrayItem::menuAnchor() const
{
    const bool pointerKnown = !(QGuiApplication::platformName() == QLatin1String("xcb")
                                && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    QScreen* screen = QGuiApplication::primaryScreen();
    std::optional<QPoint> at = pointerKnown ? std::optional<QPoint>(QCursor::pos()) : lastClick_;
    if (at && QGuiApplication::screenAt(*at))
        screen = QGuiApplication::screenAt(*at);
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    return anchorOnBar(at.value_or(QPoint(area.right(), area.top())), area);
}

bool TrayItem::present() const
{
    return present_;
}

QRect TrayItem::geometry() const
{
    return fallback_ ? fallback_->geometry() : QRect();
}

void TrayItem::showMenu(QPoint at)
{
    update();
    menu_.popup(at);
}

void TrayItem::update()
{
    const IconState state = engine_.iconState();
    const QString label = MenuBarLabel::accessibleLabel(state);
    const QString time = MenuBarLabel::timeText(engine_.remaining(), preferences_.showTimeInMenuBar());
    // The setting is about the label beside the paw; the tooltip always tells the time.
    const QString tipTime = MenuBarLabel::toolTipTime(engine_.remaining());
    const QColor ink = this->ink();
    const bool iconChanged = static_cast<int>(state) != shownState_ || ink != shownInk_;
    shownState_ = static_cast<int>(state);
    shownInk_ = ink;
    StatusIcon::setInk(ink);
    const QIcon& icon = StatusIcon::icon(state);
    if (iconChanged)
        sni_.setIcon(icon, StatusIcon::iconName(state));
    sni_.setTitle(time.isEmpty() ? label : label + QStringLiteral(" · ") + time);
    sni_.setToolTip(label, tipTime);
    sni_.setLabel(time, time.isEmpty() ? QString() : MenuBarLabel::timeGuide());
    if (fallback_) {
        if (iconChanged)
            fallback_->setIcon(icon);
        const QString tip = tipTime.isEmpty() ? label : label + QLatin1Char('\n') + tipTime;
        if (fallback_->toolTip() != tip)
            fallback_->setToolTip(tip);
    }
}

} // namespace tavlin
