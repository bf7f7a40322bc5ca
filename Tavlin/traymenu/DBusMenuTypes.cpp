/*
 * Carries the menu's structs over D-Bus: each has a writer and a reader that handle the same
 * fields in the same order, since a D-Bus struct is told apart by position and not by field names.
 * A change to one operator therefore needs the same change in its partner. The layout item is the
 * recursive one, holding its children as variants. registerDBusMenuTypes() makes the operators
 * known to QtDBus and has to run before any of these types goes through a call, a reply or a
 * signal.
 */
#include "DBusMenuTypes.h"

#include <QDBusMetaType>

namespace tavlin {

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument << keys.id << keys.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // A D-Bus signature can't refer to itself, so the children go out as an array of variants,
    // each with its own signature. A root with two rows writes two variants, each a whole struct
    // ending in an empty array.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // The target may already hold children, and the loop only appends.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // QtDBus leaves a struct inside a variant undecoded, as a QDBusArgument; reading it calls
        // this operator again, one level down.
        const QDBusArgument inner = child.variant().value<QDBusArgument>();
        DBusMenuLayoutItem childItem;
        inner >> childItem;
        item.children.append(childItem);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

void registerDBusMenuTypes()
{
    // The static's initialiser runs once, so repeated calls cost nothing.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // The adaptor's signatures name the lists by these aliases, which the bus looks up by name.
        qRegisterMetaType<DBusMenuItemList>("tavlin::DBusMenuItemList");
        qRegisterMetaType<DBusMenuItemKeysList>("tavlin::DBusMenuItemKeysList");
        qRegisterMetaType<DBusMenuEventList>("tavlin::DBusMenuEventList");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace tavlin
