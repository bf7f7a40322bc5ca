#!/usr/bin/env python3
"""A stand-in for the desktop portal's settings: answers Read for the colour scheme and the
animation settings the program asks about, and changes the scheme as a desktop does when a test
calls SetColorScheme (app.tavlin.Test, 1 dark, 2 light): the portal's SettingChanged follows.
Usage: portal_service.py dark|light [no-animations]"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
values = {
    ("org.freedesktop.appearance", "color-scheme"): dbus.UInt32(1 if sys.argv[1:2] == ["dark"] else 2),
    ("org.gnome.desktop.interface", "enable-animations"): dbus.Boolean(sys.argv[2:3] != ["no-animations"]),
}


class Settings(dbus.service.Object):
    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v")
    def Read(self, group, key):
        value = values.get((str(group), str(key)))
        if value is None:
            raise dbus.exceptions.DBusException("no such setting", name="org.freedesktop.portal.Error.NotFound")
        # Read answers with the value wrapped in one variant more than its signature says.
        return type(value)(value, variant_level=2)

    @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
    def SettingChanged(self, group, key, value):
        pass

    @dbus.service.method("app.tavlin.Test", in_signature="u", out_signature="")
    def SetColorScheme(self, scheme):
        key = ("org.freedesktop.appearance", "color-scheme")
        values[key] = dbus.UInt32(scheme)
        self.SettingChanged(key[0], key[1], dbus.UInt32(scheme, variant_level=1))


name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
Settings(bus, "/org/freedesktop/portal/desktop")
print("ready", flush=True)
GLib.MainLoop().run()
