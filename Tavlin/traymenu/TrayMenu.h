#pragma once

#include "DBusMenuExporter.h"
#include "MenuBarPanelModel.h"
#include "MenuEntry.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace tavlin {

// The tray item's short menu: the rows of the tray's panel (open the window, the settings, the
// update row where updates are checked, quit with its title of the moment), exported as
// com.canonical.dbusmenu for the hosts that show a menu of their own, and followed live.
class TrayMenu final : public QObject {
    Q_OBJECT

public:
    // The rows' ids on the bus; the separator before quit has one too.
    enum Row : int { openWindow = 1, settings = 2, update = 3, separator = 4, quit = 5, panel = 6 };

    // With `openPanel`, the first row opens the tray's panel: GNOME's AppIndicator host opens
    // the menu on a single click and calls the item's Activate only on a double click.
    TrayMenu(MenuBarPanelModel& rows, QDBusConnection connection, std::function<void()> openPanel = {},
             QObject* parent = nullptr);

    static constexpr const char* path = "/MenuBar";

    // The rows as they are now.
    static MenuEntries entries(const MenuBarPanelModel& rows, bool panelRow = false);
    MenuEntries entries() const { return entries(rows_, static_cast<bool>(openPanel_)); }
    // Runs a row's action; false for an id that is no row (or the separator).
    bool activate(int id);

    DBusMenuExporter& exporter() { return exporter_; }

private:
    MenuBarPanelModel& rows_;
    std::function<void()> openPanel_;
    DBusMenuExporter exporter_;
};

} // namespace tavlin
