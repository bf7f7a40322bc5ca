#pragma once

#include "MenuBarPanelModel.h"
#include "Preferences.h"
#include "SessionController.h"
#include "StatusNotifierItem.h"
#include "TrayMenu.h"
#include "XEmbedTrayColors.h"

#include <QMenu>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace tavlin {

// The application's home in the tray, present for the whole run: the paw of the session's
// state, the remaining time beside it where the host draws a label, and always in the tooltip.
// A StatusNotifierItem of our own where the desktop has a watcher for one; Qt's tray icon on
// XEmbed trays otherwise. A click asks for the panel, the right click offers the short menu of
// the panel's rows: exported for the hosts that draw their own, a menu of ours elsewhere.
class TrayItem final : public QObject {
    Q_OBJECT

public:
    TrayItem(SessionController& engine, Preferences& preferences, MenuBarPanelModel& rows, QDBusConnection bus,
             const QString& id, QObject* parent = nullptr);
    ~TrayItem() override;

    void show();
    // A tray shows the item: a StatusNotifierItem host or an XEmbed tray.
    bool present() const;
    bool usesStatusNotifier() const { return sni_.hostPresent(); }
    // Where the icon is on screen, where the desktop tells (XEmbed); else empty.
    QRect geometry() const;
    // Where the panel opens from the menu's row.
    QRect menuAnchor() const;

signals:
    // A click: the panel opens by `anchor` (the icon's place, or the point of the click).
    void activated(QRect anchor);
    // The menu's row: the panel opens (and stays open when it is).
    void panelRequested(QRect anchor);
    void presentChanged(bool present);

private slots:
    void trayWindowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void redraw();
    QColor ink() const;
    void choose();
    void showMenu(QPoint at);
    void buildMenu();

    SessionController& engine_;
    Preferences& preferences_;
    StatusNotifierItem sni_;
    TrayMenu trayMenu_;
    XEmbedTrayColors trayColors_;
    std::unique_ptr<QSystemTrayIcon> fallback_;
    QMenu menu_;
    int shownState_ = -1;
    QColor shownInk_;
    bool shown_ = false;
    bool present_ = false;
    bool trayWatched_ = false;
    // Where the host last said a click on the icon was.
    std::optional<QPoint> lastClick_;
};

} // namespace tavlin
