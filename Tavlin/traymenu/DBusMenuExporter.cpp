/*
 * Answers tray hosts over D-Bus from a snapshot of the menu rows, `shown_`, and tells them when it
 * changes. Calls arrive at the adaptor, which asks the exporter and turns its "no such row"
 * answers into D-Bus errors or lists of failed ids. Only the constructor and refresh() replace the
 * snapshot, so what a host reads stays consistent between two refreshes. refresh() compares new
 * rows with it and emits a signal of the exporter, which the adaptor repeats on the bus.
 */
#include "DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QTimer>

namespace tavlin {

namespace {

// The answer for "type" does not look at the entry, so that name must be asked of separators only.
// An unknown name gives an invalid QVariant.
QVariant valueOf(const MenuEntry& entry, const std::string& name)
{
    if (name == "type")
        return QStringLiteral("separator");
    if (name == "label")
        return QString::fromStdString(escapedLabel(entry.label));
    if (name == "icon-name")
        return QString::fromStdString(entry.iconName);
    if (name == "enabled")
        return entry.enabled;
    return {};
}

// An empty `wanted` asks for all properties. A name that propertyNames() does not list for this
// entry is left out even when the host asked for it.
QVariantMap propertiesOf(const MenuEntry& entry, const QStringList& wanted)
{
    QVariantMap map;
    for (const std::string& name : propertyNames(entry)) {
        const QString key = QString::fromStdString(name);
        if (wanted.isEmpty() || wanted.contains(key))
            map.insert(key, valueOf(entry, name));
    }
    return map;
}

// The root has this one property, which tells hosts that it has children to show.
QVariantMap rootProperties(const QStringList& wanted)
{
    QVariantMap map;
    if (wanted.isEmpty() || wanted.contains(QStringLiteral("children-display")))
        map.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    return map;
}

} // namespace

// com.canonical.dbusmenu as libdbusmenu's clients read it.
class DBusMenuAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenuExporter* menu) : QDBusAbstractAdaptor(menu), menu_(menu)
    {
        // The object is registered with ExportAdaptors, so the exporter's own signals do not reach
        // the bus; the adaptor's signals do.
        connect(menu, &DBusMenuExporter::layoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
        connect(menu, &DBusMenuExporter::itemsPropertiesUpdated, this, &DBusMenuAdaptor::ItemsPropertiesUpdated);
    }

    uint version() const { return 3; }
    QString textDirection() const
    {
        return QGuiApplication::isRightToLeft() ? QStringLiteral("rtl") : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return menu_->iconThemePath(); }

public slots:
    // The revision is the return value and the layout the second output, filled through the
    // reference. For an unknown parent the 0 is not sent, since unknown() has replied already.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, const QDBusMessage& message,
                   tavlin::DBusMenuLayoutItem& layout)
    {
        const auto found = menu_->layout(parentId, recursionDepth, propertyNames);
        if (!found) {
            unknown(message, parentId);
            return 0;
        }
        layout = *found;
        return menu_->revision();
    }

    tavlin::DBusMenuItemList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        DBusMenuItemList items;
        for (const int id : ids) {
            // Unknown ids are skipped without an error: for ids 1 and 99, with row 1 alone
            // present, the answer holds one item.
            if (const auto properties = menu_->properties(id, propertyNames))
                items.append({id, *properties});
        }
        return items;
    }

    QDBusVariant GetProperty(int id, const QString& name, const QDBusMessage& message)
    {
        const auto properties = menu_->properties(id, {name});
        if (!properties) {
            unknown(message, id);
            return {};
        }
        // The row exists but does not carry this property, so the error names both.
        if (!properties->contains(name)) {
            message.setDelayedReply(true);
            menu_->connection().send(
                message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No property %1 on menu item %2").arg(name).arg(id)));
            return {};
        }
        return QDBusVariant(properties->value(name));
    }

    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp, const QDBusMessage& message)
    {
        Q_UNUSED(data)
        if (!menu_->event(id, eventId, timestamp))
            unknown(message, id);
    }

    // Returns the ids that could not be delivered. If one of three rows is gone, the other two
    // still get their events and the answer is that one id.
    QList<int> EventGroup(const tavlin::DBusMenuEventList& events, const QDBusMessage& message)
    {
        QList<int> errors;
        for (const DBusMenuEvent& event : events) {
            if (!menu_->event(event.id, event.eventId, event.timestamp))
                errors.append(event.id);
        }
        // Only when none of them could be delivered is the call an error.
        if (!events.isEmpty() && errors.size() == events.size()) {
            message.setDelayedReply(true);
            menu_->connection().send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No such menu items")));
        }
        return errors;
    }

    bool AboutToShow(int id, const QDBusMessage& message)
    {
        // The properties are not used here; the call only tests whether the id exists.
        if (!menu_->properties(id, {})) {
            unknown(message, id);
            return false;
        }
        // The rows follow the session already; a late change is sent as a signal of its own.
        return menu_->refresh();
    }

    // Unknown ids go to the second output. The rows are read again once for the whole group, and a
    // change is reported on the root, because the rows have no submenus of their own.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        QList<int> updates;
        for (const int id : ids) {
            if (!menu_->properties(id, {}))
                idErrors.append(id);
        }
        if (menu_->refresh())
            updates.append(DBusMenuExporter::rootId);
        return updates;
    }

signals:
    void ItemsPropertiesUpdated(const tavlin::DBusMenuItemList& updatedProps, const tavlin::DBusMenuItemKeysList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // Sends the error itself. The delayed reply keeps Qt from answering the same call a second
    // time with the slot's return value, so callers can return any placeholder afterwards.
    void unknown(const QDBusMessage& message, int id)
    {
        message.setDelayedReply(true);
        menu_->connection().send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu item %1").arg(id)));
    }

    // Not owned: the exporter is the parent of this adaptor and deletes it.
    DBusMenuExporter* menu_;
};

DBusMenuExporter::DBusMenuExporter(QDBusConnection connection, QString path, Entries entries, Clicked clicked, QObject* parent)
    : QObject(parent), connection_(std::move(connection)), path_(std::move(path)), entries_(std::move(entries)),
      clicked_(std::move(clicked))
{
    // The order counts: the types, the first rows and the adaptor must be in place before
    // registerObject(), since hosts can call as soon as the path is exported.
    registerDBusMenuTypes();
    shown_ = entries_ ? entries_() : MenuEntries();
    new DBusMenuAdaptor(this);
    registered_ = connection_.isConnected() && connection_.registerObject(path_, this, QDBusConnection::ExportAdaptors);
}

DBusMenuExporter::~DBusMenuExporter()
{
    // After a failed registration the path may belong to another object, which must not be removed
    // from the bus here.
    if (registered_)
        connection_.unregisterObject(path_);
}

bool DBusMenuExporter::refresh()
{
    MenuEntries now = entries_ ? entries_() : MenuEntries();
    const MenuChange change = compare(shown_, now);
    if (change.empty())
        return false;
    // Replaced before any signal goes out, so that find() below, and a host that reacts to the
    // signal, see the new rows.
    shown_ = std::move(now);
    // A layout change makes hosts fetch the rows anew, so changed properties are not sent as well.
    // The revision starts at 1, so the first such change announces 2; a change of properties alone
    // leaves it as it is.
    if (change.layout) {
        ++revision_;
        emit layoutUpdated(revision_, rootId);
        return true;
    }
    DBusMenuItemList updated;
    DBusMenuItemKeysList removed;
    // One row can land in both lists, for example when its label changed and its icon went away.
    for (const MenuChange::Properties& properties : change.properties) {
        const MenuEntry* entry = find(properties.id);
        if (!entry)
            continue;
        if (!properties.changed.empty()) {
            DBusMenuItem item{properties.id, {}};
            for (const std::string& name : properties.changed)
                item.properties.insert(QString::fromStdString(name), valueOf(*entry, name));
            updated.append(item);
        }
        if (!properties.removed.empty()) {
            DBusMenuItemKeys keys{properties.id, {}};
            for (const std::string& name : properties.removed)
                keys.properties.append(QString::fromStdString(name));
            removed.append(keys);
        }
    }
    emit itemsPropertiesUpdated(updated, removed);
    return true;
}

// The pointer leads into `shown_` and holds only until refresh() replaces the rows.
const MenuEntry* DBusMenuExporter::find(int id) const
{
    for (const MenuEntry& entry : shown_) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

std::optional<DBusMenuLayoutItem> DBusMenuExporter::layout(int parentId, int depth, const QStringList& names) const
{
    if (parentId == rootId) {
        DBusMenuLayoutItem root{rootId, rootProperties(names), {}};
        // Depth 0 gives the root alone. Any other depth, also a negative one, gives all rows, as
        // there is no deeper level.
        if (depth != 0) {
            for (const MenuEntry& entry : shown_)
                root.children.append({entry.id, propertiesOf(entry, names), {}});
        }
        return root;
    }
    const MenuEntry* entry = find(parentId);
    if (!entry)
        return std::nullopt;
    return DBusMenuLayoutItem{entry->id, propertiesOf(*entry, names), {}};
}

std::optional<QVariantMap> DBusMenuExporter::properties(int id, const QStringList& names) const
{
    if (id == rootId)
        return rootProperties(names);
    const MenuEntry* entry = find(id);
    if (!entry)
        return std::nullopt;
    return propertiesOf(*entry, names);
}

bool DBusMenuExporter::event(int id, const QString& eventId, uint timestamp)
{
    // The root is not in `shown_`, so it is let through separately: hosts send it events such as
    // "opened".
    if (id != rootId && !find(id))
        return false;
    // Null for the root, so a click on it does nothing. The timer below captures the id and not
    // this pointer, because a refresh may replace the rows before it fires; with `this` as its
    // context, it is dropped if the exporter is destroyed first.
    const MenuEntry* entry = find(id);
    // "hovered", "opened" and "closed" ask for nothing; a separator is not clicked.
    if (eventId == QLatin1String("clicked") && entry && entry->type == MenuEntry::Type::standard && entry->enabled && clicked_)
        QTimer::singleShot(0, this, [this, id, timestamp] { clicked_(id, timestamp); });
    // True means that the id is known, not that a click was run: a disabled row also ends here.
    return true;
}

} // namespace tavlin

#include "DBusMenuExporter.moc"
