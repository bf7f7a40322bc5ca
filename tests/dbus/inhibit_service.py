#!/usr/bin/env python3
"""Stand-ins for the session's inhibitor services: GNOME's session manager,
org.freedesktop.PowerManagement and org.freedesktop.ScreenSaver. Like the real ones, an
inhibitor ends when it is released or when the bus name that took it goes away.
org.tavlin.Test.List() tells the test what is held, Counts() how many Inhibit calls came and
were answered.
  --delay S    the screen saver answers Inhibit S seconds late (a slow desktop service)
  --replace    takes the names over from a running copy, which then ends (a restart without a gap)"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
held = {}  # cookie -> (service, application, reason, flags, sender)
next_cookie = [0]
counts = {'asked': 0, 'answered': 0}
delay = float(sys.argv[sys.argv.index('--delay') + 1]) if '--delay' in sys.argv else 0.0
replace = '--replace' in sys.argv


def take(service, application, reason, flags, sender):
    next_cookie[0] += 1
    held[next_cookie[0]] = (service, str(application), str(reason), int(flags), str(sender))
    return dbus.UInt32(next_cookie[0])


def release(service, cookie):
    entry = held.get(int(cookie))
    if entry and entry[0] == service:
        del held[int(cookie)]


def owner_changed(name, old, new):
    if new == '' and name.startswith(':'):
        for cookie in [c for c, e in held.items() if e[4] == name]:
            del held[cookie]


bus.add_signal_receiver(owner_changed, 'NameOwnerChanged', 'org.freedesktop.DBus')


class Gnome(dbus.service.Object):
    @dbus.service.method('org.gnome.SessionManager', in_signature='susu', out_signature='u', sender_keyword='sender')
    def Inhibit(self, app_id, toplevel_xid, reason, flags, sender=None):
        return take('gnome', app_id, reason, flags, sender)

    @dbus.service.method('org.gnome.SessionManager', in_signature='u')
    def Uninhibit(self, cookie):
        release('gnome', cookie)


class PowerManagement(dbus.service.Object):
    @dbus.service.method('org.freedesktop.PowerManagement.Inhibit', in_signature='ss', out_signature='u', sender_keyword='sender')
    def Inhibit(self, application, reason, sender=None):
        return take('powermanagement', application, reason, 0, sender)

    @dbus.service.method('org.freedesktop.PowerManagement.Inhibit', in_signature='u')
    def UnInhibit(self, cookie):
        release('powermanagement', cookie)


class ScreenSaver(dbus.service.Object):
    @dbus.service.method('org.freedesktop.ScreenSaver', in_signature='ss', out_signature='u', sender_keyword='sender',
                         async_callbacks=('reply', 'error'))
    def Inhibit(self, application, reason, sender=None, reply=None, error=None):
        counts['asked'] += 1

        def answer():
            counts['answered'] += 1
            reply(take('screensaver', application, reason, 0, sender))
            return False
        if delay > 0:
            GLib.timeout_add(int(delay * 1000), answer)
        else:
            answer()

    @dbus.service.method('org.freedesktop.ScreenSaver', in_signature='u')
    def UnInhibit(self, cookie):
        release('screensaver', cookie)


class Test(dbus.service.Object):
    @dbus.service.method('org.tavlin.Test', in_signature='', out_signature='a(sssu)')
    def List(self):
        return [(e[0], e[1], e[2], dbus.UInt32(e[3])) for e in held.values()]

    @dbus.service.method('org.tavlin.Test', in_signature='', out_signature='uu')
    def Counts(self):
        return (dbus.UInt32(counts['asked']), dbus.UInt32(counts['answered']))


names = [dbus.service.BusName(n, bus, allow_replacement=True, replace_existing=replace) for n in (
    'org.gnome.SessionManager', 'org.freedesktop.PowerManagement', 'org.freedesktop.ScreenSaver', 'org.tavlin.Test')]
Gnome(bus, '/org/gnome/SessionManager')
PowerManagement(bus, '/org/freedesktop/PowerManagement/Inhibit')
ScreenSaver(bus, '/org/freedesktop/ScreenSaver')
Test(bus, '/org/tavlin/Test')
loop = GLib.MainLoop()
# Like a desktop service replaced by a new copy of itself, the old one ends.
bus.add_signal_receiver(lambda name: loop.quit(), 'NameLost', 'org.freedesktop.DBus')
print('ready', flush=True)
loop.run()
