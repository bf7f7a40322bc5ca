#!/usr/bin/env python3
"""A stand-in for the session's inhibitor services and notification server that takes every
Inhibit and GetCapabilities call and answers none until told to: a service that hangs. org.tavlin.Hung tells the test how many calls came
(Calls), answers the ones held so far with fresh cookies (Answer), and counts the cookies handed
back (Released)."""

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
waiting = []  # reply callbacks not yet called
counts = {'calls': 0, 'released': 0, 'cookie': 0}


def hold_call(reply):
    counts['calls'] += 1
    waiting.append(reply)


def released():
    counts['released'] += 1


class Gnome(dbus.service.Object):
    @dbus.service.method('org.gnome.SessionManager', in_signature='susu', out_signature='u', async_callbacks=('reply', 'error'))
    def Inhibit(self, app_id, toplevel_xid, reason, flags, reply, error):
        hold_call(reply)

    @dbus.service.method('org.gnome.SessionManager', in_signature='u')
    def Uninhibit(self, cookie):
        released()


class PowerManagement(dbus.service.Object):
    @dbus.service.method('org.freedesktop.PowerManagement.Inhibit', in_signature='ss', out_signature='u', async_callbacks=('reply', 'error'))
    def Inhibit(self, application, reason, reply, error):
        hold_call(reply)

    @dbus.service.method('org.freedesktop.PowerManagement.Inhibit', in_signature='u')
    def UnInhibit(self, cookie):
        released()


class ScreenSaver(dbus.service.Object):
    @dbus.service.method('org.freedesktop.ScreenSaver', in_signature='ss', out_signature='u', async_callbacks=('reply', 'error'))
    def Inhibit(self, application, reason, reply, error):
        hold_call(reply)

    @dbus.service.method('org.freedesktop.ScreenSaver', in_signature='u')
    def UnInhibit(self, cookie):
        released()


class Notifications(dbus.service.Object):
    @dbus.service.method('org.freedesktop.Notifications', in_signature='', out_signature='as', async_callbacks=('reply', 'error'))
    def GetCapabilities(self, reply, error):
        hold_call(reply)


class Hung(dbus.service.Object):
    @dbus.service.method('org.tavlin.Hung', in_signature='', out_signature='u')
    def Calls(self):
        return dbus.UInt32(counts['calls'])

    @dbus.service.method('org.tavlin.Hung', in_signature='', out_signature='u')
    def Released(self):
        return dbus.UInt32(counts['released'])

    @dbus.service.method('org.tavlin.Hung', in_signature='', out_signature='')
    def Answer(self):
        while waiting:
            counts['cookie'] += 1
            reply = waiting.pop(0)
            try:
                reply(dbus.UInt32(counts['cookie']))
            except Exception:
                pass


names = [dbus.service.BusName(n, bus) for n in (
    'org.gnome.SessionManager', 'org.freedesktop.PowerManagement', 'org.freedesktop.ScreenSaver', 'org.freedesktop.Notifications',
    'org.tavlin.Hung')]
Gnome(bus, '/org/gnome/SessionManager')
PowerManagement(bus, '/org/freedesktop/PowerManagement/Inhibit')
ScreenSaver(bus, '/org/freedesktop/ScreenSaver')
Notifications(bus, '/org/freedesktop/Notifications')
Hung(bus, '/org/tavlin/Hung')
GLib.MainLoop().run()
