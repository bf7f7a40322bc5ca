/*
 * Builds the menu's rows from the panel model's titles and runs the action of the row a host
 * picks. The exporter fetches rows through a callback to entries() and hands events to activate(),
 * and the Row ids tie the two together. The model's changed signal drives the exporter's refresh.
 */
#include "TrayMenu.h"

namespace tavlin {

// exporter_ is declared last, so rows_ and openPanel_ are ready before its callbacks can read
// them.
TrayMenu::TrayMenu(MenuBarPanelModel& rows, QDBusConnection connection, std::function<void()> openPanel,
                   QObject* parent)
    : QObject(parent), rows_(rows), openPanel_(std::move(openPanel)),
      exporter_(std::move(connection), QString::fromLatin1(path), [this] { return entries(); },
                [this](int id, uint) { activate(id); }, this)
{
    connect(&rows_, &MenuBarPanelModel::changed, &exporter_, &DBusMenuExporter::refresh);
}

MenuEntries TrayMenu::entries(const MenuBarPanelModel& rows, bool panelRow)
{
    const auto row = [](Row id, const QString& label) {
        MenuEntry entry;
        entry.id = id;
        entry.label = label.toStdString();
        return entry;
    };
    MenuEntries entries;
    if (panelRow)
        entries.push_back(row(panel, rows.panelTitle()));
    entries.push_back(row(openWindow, rows.windowTitle()));
    entries.push_back(row(settings, rows.settingsTitle()));
    if (rows.updateRowShown()) {
        // The enumerator needs its Row:: here, because the new variable `update` already hides it
        // inside its own initializer.
        MenuEntry update = row(Row::update, rows.updateTitle());
        // The panel's dot, where the host draws icons in menus.
        if (rows.updateBadge())
            update.iconName = "software-update-available";
        entries.push_back(update);
    }
    MenuEntry divider;
    divider.id = separator;
    divider.type = MenuEntry::Type::separator;
    entries.push_back(divider);
    entries.push_back(row(quit, rows.quitTitle()));
    return entries;
}

bool TrayMenu::activate(int id)
{
    switch (id) {
    case panel:
        if (!openPanel_)
            return false;
        openPanel_();
        return true;
    case openWindow:
        rows_.openWindow();
        return true;
    case settings:
        rows_.openSettings();
        return true;
    case update:
        // An id alone does not prove that the row is on show, so the condition used by entries()
        // is tested again.
        if (!rows_.updateRowShown())
            return false;
        rows_.checkForUpdates();
        return true;
    case quit:
        rows_.quit();
        return true;
    default:
        return false;
    }
}

} // namespace tavlin
