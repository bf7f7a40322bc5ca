#!/usr/bin/env python3
"""A stand-in for the desktop portal's settings: org.freedesktop.portal.Settings with Read (and
ReadOne unless --no-read-one, as portals before version 2), holding the values given on the
command line as namespace/key=type:value. org.tavlin.Test.Change(namespace, key, value) changes
one and sends SettingChanged."""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
SETTINGS = 'org.freedesktop.portal.Settings'
read_one = '--no-read-one' not in sys.argv
values = {}


def typed(text):
    kind, _, value = text.partition(':')
    return {'b': lambda v: dbus.Boolean(v == 'true'), 'd': lambda v: dbus.Double(float(v)),
            's': dbus.String}[kind](value)


for argument in sys.argv[1:]:
    if '=' in argument:
        path, _, value = argument.partition('=')
        space, _, key = path.rpartition('/')
        values[(space, key)] = typed(value)


class Portal(dbus.service.Object):
    @dbus.service.method(SETTINGS, in_signature='ss', out_signature='v')
    def Read(self, space, key):
        if (space, key) not in values:
            raise dbus.exceptions.DBusException('no such setting', name='org.freedesktop.portal.Error.NotFound')
        # Before ReadOne, Read wrapped its answer in one variant more.
        value = values[(space, key)]
        return type(value)(value, variant_level=2)

    @dbus.service.signal(SETTINGS, signature='ssv')
    def SettingChanged(self, space, key, value):
        pass


if read_one:
    def ReadOne(self, space, key):
        if (space, key) not in values:
            raise dbus.exceptions.DBusException('no such setting', name='org.freedesktop.portal.Error.NotFound')
        return values[(space, key)]
    Portal.ReadOne = dbus.service.method(SETTINGS, in_signature='ss', out_signature='v')(ReadOne)


class Test(dbus.service.Object):
    def __init__(self, conn, path, portal):
        dbus.service.Object.__init__(self, conn, path)
        self.portal = portal

    @dbus.service.method('org.tavlin.Test', in_signature='sss')
    def Change(self, space, key, value):
        values[(space, key)] = typed(value)
        self.portal.SettingChanged(space, key, values[(space, key)])


names = [dbus.service.BusName(n, bus) for n in ('org.freedesktop.portal.Desktop', 'org.tavlin.Test')]
portal = Portal(bus, '/org/freedesktop/portal/desktop')
Test(bus, '/org/tavlin/Test', portal)
GLib.MainLoop().run()
