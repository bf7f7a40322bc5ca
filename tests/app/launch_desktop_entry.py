#!/usr/bin/env python3
"""Reads a desktop file with GLib's own GKeyFile and GDesktopAppInfo, prints the Exec value as
GKeyFile gives it, and launches the entry as a desktop would. Exit status 0 when launched."""

import sys

import gi
gi.require_version('Gio', '2.0')
gi.require_version('GLib', '2.0')
from gi.repository import Gio, GLib

keys = GLib.KeyFile()
keys.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
print(keys.get_string('Desktop Entry', 'Exec'), flush=True)
app = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
if app is None:
    print('not a valid entry', flush=True)
    sys.exit(2)
sys.exit(0 if app.launch([], None) else 1)
