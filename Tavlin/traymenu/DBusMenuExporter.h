#pragma once

#include "DBusMenuTypes.h"
#include "MenuEntry.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavlin {

// A flat menu served as com.canonical.dbusmenu (version 3), the menu that tray hosts show on a
// right click: GNOME's AppIndicator extension, KDE Plasma, Xfce's panel, waybar. The rows come
// from `entries` each time `refresh()` runs; what changed reaches the hosts as LayoutUpdated
// (rows came or went) or ItemsPropertiesUpdated (a text changed). A click runs `clicked` with
// the row's id in a later turn of the loop, after the host has its answer.
class DBusMenuExporter final : public QObject {
    Q_OBJECT

public:
    using Entries = std::function<MenuEntries()>;
    using Clicked = std::function<void(int id, uint timestamp)>;

    DBusMenuExporter(QDBusConnection connection, QString path, Entries entries, Clicked clicked, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    static constexpr const char* interfaceName = "com.canonical.dbusmenu";
    // The root's id; the rows are its children.
    static constexpr int rootId = 0;

    bool registered() const { return registered_; }
    QDBusConnection connection() const { return connection_; }
    const QString& path() const { return path_; }
    uint revision() const { return revision_; }
    const QStringList& iconThemePath() const { return iconThemePath_; }
    void setIconThemePath(const QStringList& path) { iconThemePath_ = path; }

    // Reads the rows again; true when the hosts were told of a change.
    bool refresh();

    // What the adaptor answers. Empty: no row of that id.
    std::optional<DBusMenuLayoutItem> layout(int parentId, int depth, const QStringList& names) const;
    std::optional<QVariantMap> properties(int id, const QStringList& names) const;
    // False: no row of that id.
    bool event(int id, const QString& eventId, uint timestamp);

signals:
    void layoutUpdated(uint revision, int parent);
    void itemsPropertiesUpdated(const tavlin::DBusMenuItemList& updated, const tavlin::DBusMenuItemKeysList& removed);

private:
    const MenuEntry* find(int id) const;

    QDBusConnection connection_;
    QString path_;
    Entries entries_;
    Clicked clicked_;
    MenuEntries shown_;
    uint revision_ = 1;
    QStringList iconThemePath_;
    bool registered_ = false;
};

} // namespace tavlin
