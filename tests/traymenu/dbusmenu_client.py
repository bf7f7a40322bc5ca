#!/usr/bin/python3
"""A com.canonical.dbusmenu client the way tray hosts speak it, over python3-dbus.

  dbusmenu_client.py read NAME PATH        one JSON object: the properties, the layout and the
                                           answers of the other calls, errors by their names
  dbusmenu_client.py watch NAME PATH       one JSON line per signal, after a line "ready"
  dbusmenu_client.py click NAME PATH ID    the host's Event "clicked" on a row
"""
import json
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

INTERFACE = "com.canonical.dbusmenu"


def plain(value):
    """D-Bus values as JSON ones."""
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, dbus.Dictionary):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte, dbus.Int16, dbus.UInt16)):
        return int(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath, dbus.Signature)):
        return str(value)
    return value


def layout_of(node):
    item_id, properties, children = node
    return {"id": int(item_id), "properties": plain(properties), "children": [layout_of(c) for c in children]}


def attempt(call):
    try:
        return plain(call())
    except dbus.DBusException as error:
        return {"error": error.get_dbus_name()}


def read(menu):
    properties = dbus.Interface(menu, "org.freedesktop.DBus.Properties")
    answer = {"properties": plain(properties.GetAll(INTERFACE))}
    revision, root = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=INTERFACE)
    answer["revision"] = int(revision)
    answer["layout"] = layout_of(root)
    _, only_root = menu.GetLayout(0, 0, dbus.Array([], signature="s"), dbus_interface=INTERFACE)
    answer["root_alone"] = layout_of(only_root)
    _, quit_row = menu.GetLayout(5, -1, ["label"], dbus_interface=INTERFACE)
    answer["quit_row"] = layout_of(quit_row)
    answer["unknown_layout"] = attempt(lambda: menu.GetLayout(99, -1, dbus.Array([], signature="s"), dbus_interface=INTERFACE))
    answer["group"] = attempt(lambda: menu.GetGroupProperties(dbus.Array([1, 4, 99], signature="i"), ["label", "type"],
                                                              dbus_interface=INTERFACE))
    answer["quit_label"] = attempt(lambda: menu.GetProperty(5, "label", dbus_interface=INTERFACE))
    answer["missing_property"] = attempt(lambda: menu.GetProperty(5, "icon-data", dbus_interface=INTERFACE))
    answer["about_to_show"] = attempt(lambda: menu.AboutToShow(0, dbus_interface=INTERFACE))
    answer["about_to_show_unknown"] = attempt(lambda: menu.AboutToShow(99, dbus_interface=INTERFACE))
    answer["about_to_show_group"] = attempt(lambda: menu.AboutToShowGroup(dbus.Array([0, 99], signature="i"),
                                                                          dbus_interface=INTERFACE))
    event = dbus.Struct((dbus.Int32(99), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0)), signature="isvu")
    hovered = dbus.Struct((dbus.Int32(1), "hovered", dbus.Int32(0, variant_level=1), dbus.UInt32(0)), signature="isvu")
    answer["event_group"] = attempt(lambda: menu.EventGroup(dbus.Array([hovered, event], signature="(isvu)"),
                                                            dbus_interface=INTERFACE))
    answer["event_group_none"] = attempt(lambda: menu.EventGroup(dbus.Array([event], signature="(isvu)"),
                                                                 dbus_interface=INTERFACE))
    answer["event_unknown"] = attempt(lambda: menu.Event(99, "clicked", dbus.Int32(0, variant_level=1), 0,
                                                         dbus_interface=INTERFACE))
    print(json.dumps(answer, ensure_ascii=False))


def watch(bus, name, path):
    def say(what):
        print(json.dumps(what, ensure_ascii=False), flush=True)

    bus.add_signal_receiver(lambda revision, parent: say({"signal": "LayoutUpdated", "revision": int(revision),
                                                           "parent": int(parent)}),
                            "LayoutUpdated", INTERFACE, name, path)
    bus.add_signal_receiver(lambda updated, removed: say({"signal": "ItemsPropertiesUpdated", "updated": plain(updated),
                                                           "removed": plain(removed)}),
                            "ItemsPropertiesUpdated", INTERFACE, name, path)
    # The match rules are in place once a round trip to the bus is done.
    bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetId(dbus_interface="org.freedesktop.DBus")
    print("ready", flush=True)
    GLib.MainLoop().run()


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    command, name, path = sys.argv[1], sys.argv[2], sys.argv[3]
    if command == "watch":
        watch(bus, name, path)
        return
    menu = bus.get_object(name, path)
    if command == "read":
        read(menu)
    elif command == "click":
        menu.Event(int(sys.argv[4]), "clicked", dbus.String("", variant_level=1), 0, dbus_interface=INTERFACE)


if __name__ == "__main__":
    main()
