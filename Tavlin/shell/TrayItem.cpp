#include "TrayItem.h"

#include "MenuBarLabel.h"
#include "StatusIcon.h"
#include "Translations.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <qpa/qplatformnativeinterface.h>

namespace tavlin {

TrayItem::TrayItem(SessionController& engine, Preferences& preferences, QDBusConnection bus, const QString& id,
                   Actions actions, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences), actions_(std::move(actions)), sni_(std::move(bus), id)
{
    buildMenu();
    connect(&sni_, &StatusNotifierItem::activated, this, [this](QPoint at) { emit activated(QRect(at, QSize(1, 1))); });
    connect(&sni_, &StatusNotifierItem::contextMenuRequested, this, &TrayItem::showMenu);
    connect(&sni_, &StatusNotifierItem::presenceChanged, this, &TrayItem::choose);
    connect(&engine_, &SessionController::changed, this, &TrayItem::update);
    connect(&preferences_, &Preferences::showTimeInMenuBarChanged, this, &TrayItem::update);
}

TrayItem::~TrayItem() = default;

void TrayItem::buildMenu()
{
    connect(menu_.addAction(localized("Відкрити вікно Tavlin")), &QAction::triggered, this, [this] { actions_.openWindow(); });
    connect(menu_.addAction(localized("Налаштування…")), &QAction::triggered, this, [this] { actions_.openSettings(); });
    menu_.addSeparator();
    quit_ = menu_.addAction(QString());
    connect(quit_, &QAction::triggered, this, [this] { actions_.quit(); });
    // The quit entry names what quitting does at the moment it is read.
    connect(&menu_, &QMenu::aboutToShow, this, &TrayItem::update);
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

void TrayItem::trayWindowChanged()
{
    if (fallback_ && QSystemTrayIcon::isSystemTrayAvailable()) {
        fallback_->hide();
        fallback_->show();
    }
    choose();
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
    const bool iconChanged = static_cast<int>(state) != shownState_;
    shownState_ = static_cast<int>(state);
    const QIcon& icon = StatusIcon::icon(state);
    if (iconChanged)
        sni_.setIcon(icon);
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
    quit_->setText(engine_.isActive() ? localized("Повернути сон і вийти") : localized("Вийти з Tavlin"));
}

} // namespace tavlin
