"""Screenshots and a pointer for a headless GNOME Shell on Wayland, through the shell's and
mutter's own D-Bus interfaces: org.gnome.Shell.Screenshot (which answers only a few callers by
their bus names, such as org.gnome.Screenshot, which this tool takes on the private bus) and
org.gnome.Mutter.RemoteDesktop, whose session moves the pointer and presses its buttons like a
remote desktop client does.

    gnome_input.py   (reads commands on standard input, one a line)
        shot PATH | move X Y | press BUTTON | release BUTTON
"""

import sys

import dbus

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}


def main():
    bus = dbus.SessionBus()
    bus.request_name("org.gnome.Screenshot")
    shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                           "org.gnome.Shell.Screenshot")
    remote = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                            "org.gnome.Mutter.RemoteDesktop")
    path = remote.CreateSession()
    session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                             "org.gnome.Mutter.RemoteDesktop.Session")
    session.Start()
    x, y = 0.0, 0.0
    # Where the pointer is: pushed against the top-left corner first.
    session.NotifyPointerMotionRelative(-100000.0, -100000.0)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "shot":
                ok, _ = shell.Screenshot(False, False, words[1])
                print("ok" if ok else "failed", flush=True)
            elif words[0] == "move":
                tx, ty = float(words[1]), float(words[2])
                session.NotifyPointerMotionRelative(tx - x, ty - y)
                x, y = tx, ty
                print("ok", flush=True)
            elif words[0] in ("press", "release"):
                session.NotifyPointerButton(BUTTONS[int(words[1])], words[0] == "press")
                print("ok", flush=True)
        except dbus.DBusException as error:
            print("failed %s" % error.get_dbus_message(), flush=True)
    session.Stop()


if __name__ == "__main__":
    main()
