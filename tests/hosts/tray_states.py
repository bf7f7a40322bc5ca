#!/usr/bin/env python3
"""Screenshots of the paw in each state on the real hosts, on a dark and a light bar, and of
the right click's menu during a session: for looking at, not a test.

    tray_states.py FOLDER [host ...]     hosts: xfce xfce-light gnome-x11 plasma plasma-dark sway sway-light

Run as root, it starts itself again as the unprivileged user (the hosts refuse root). Writes
<host>-<state>.png (the bar's right end, magnified) and <host>-menu.png into FOLDER.
"""

import os
import subprocess
import sys
import time

import hostlib
from hostlib import Failure, wait
from hosts import HOSTS, HERE, WIDTH, Plasma, Sway, Xfce

INHIBITORS = os.path.join(HERE, "..", "dbus", "inhibit_service.py")
BASE = "[General]\nAppleLanguages=%s\n"
STATES = [
    # name, settings, the icon name the item publishes then
    ("off", "", "tavlin-paw-symbolic"),
    ("awake", "launch.startSession=true\nsession.closedLid=false\nsession.length=3600\n", "tavlin-paw-awake-symbolic"),
    ("display-on", "launch.startSession=true\nsession.closedLid=false\nsession.keepDisplayOn=true\n",
     "tavlin-paw-display-on-symbolic"),
    # No power service in this world: a closed-lid session cannot be kept, which needs the user.
    ("attention", "launch.startSession=true\nsession.closedLid=true\n", "tavlin-paw-attention-symbolic"),
]


class XfceLight(Xfce):
    name = "xfce-light"

    def start(self):
        Xfce.start(self)
        # The same panel on a light background, as xfconf changes it.
        for prop, value in (("/panels/dark-mode", "false"),):
            subprocess.run(["xfconf-query", "-c", "xfce4-panel", "-p", prop, "-s", value], env=self.env, check=False)
        subprocess.run(["xfconf-query", "-c", "xfce4-panel", "-p", "/panels/panel-1/background-rgba",
                        "-t", "double", "-s", "0.93", "-t", "double", "-s", "0.93", "-t", "double", "-s", "0.92",
                        "-t", "double", "-s", "1"], env=self.env, check=True)
        time.sleep(1)


class SwayLight(Sway):
    name = "sway-light"

    def start(self):
        # sway's configuration names waybar's files in the harness's folder: a folder of ours
        # holds the same configuration with a light style.
        with open(os.path.join(self.root, "waybar.css"), "w") as f:
            f.write("* { font-family: sans-serif; font-size: 13px; }\n"
                    "window#waybar { background-color: #f0f0ee; color: #202020; }\n#tray { padding: 0 10px; }\n")
        with open(os.path.join(HERE, "waybar.json")) as source, open(os.path.join(self.root, "waybar.json"), "w") as f:
            f.write(source.read())
        names = Sway.start.__globals__
        names["HERE"] = self.root
        try:
            Sway.start(self)
        finally:
            names["HERE"] = HERE


class PlasmaDark(Plasma):
    name = "plasma-dark"

    def start(self):
        # Breeze Dark, as the user's look-and-feel settings write it.
        config = self.env["XDG_CONFIG_HOME"]
        with open(os.path.join(config, "plasmarc"), "w") as f:
            f.write("[Theme]\nname=breeze-dark\n")
        with open("/usr/share/color-schemes/BreezeDark.colors") as source, \
                open(os.path.join(config, "kdeglobals"), "w") as f:
            f.write(source.read() + "\n[General]\nColorScheme=BreezeDark\n")
        Plasma.start(self)


ALL = dict(HOSTS, **{"xfce-light": XfceLight, "plasma-dark": PlasmaDark, "sway-light": SwayLight})


def item_property(session, name):
    items = session.registered_items()
    service = items[items.index("org.kde.StatusNotifierItem"):].split("'")[0].split("/")[0]
    return session.call("--dest", service, "--object-path", "/StatusNotifierItem", "--method",
                        "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name)


def crop(session, full, out, box):
    subprocess.run(["convert", full, "-crop", "%dx%d+%d+%d" % box, "+repage", "-scale", "400%", out], check=True)


def run(folder, name):
    with ALL[name]() as session:
        session.spawn(["/usr/bin/python3", INHIBITORS], log="inhibitors")
        wait(lambda: session.bus_has("org.tavlin.Test"), what="the inhibitor stand-ins")
        settings = os.path.join(session.env["XDG_CONFIG_HOME"], "tavlin", "tavlin.conf")
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        bx, by, bw, bh = session.bar_area()
        box = (240, bh, bx + bw - 240, by)
        for state, text, icon in STATES:
            with open(settings, "w") as f:
                f.write(BASE % "en" + text)
            session.move_away()
            process = session.launch()
            wait(lambda: "StatusNotifierItem" in session.registered_items(), what="the item", timeout=20)
            wait(lambda: icon in item_property(session, "IconName"), what="the %s icon" % state, timeout=20)
            time.sleep(1.5)  # the host draws the new icon
            full = os.path.join(folder, "%s-%s-full.png" % (name, state))
            session.screenshot(full)
            crop(session, full, os.path.join(folder, "%s-%s.png" % (name, state)), box)
            if state == "awake":
                # The menu of a session: the quit row gives sleep back.
                # The icon: where the bar shows the awake pad's green.
                image = hostlib.Image(full)
                greens = [x for y in range(by, by + bh) for x in range(bx, bx + bw)
                          if sum(abs(a - b) for a, b in zip(image.at(x, y), (0x30, 0xB8, 0x4C))) < 40]
                if not greens:
                    raise Failure("no green pad on the bar")
                session.click((min(greens) + max(greens)) // 2, by + bh // 2, button=3)
                time.sleep(1.5)
                menu = os.path.join(folder, "%s-menu-full.png" % name)
                session.screenshot(menu)
                crop(session, menu, os.path.join(folder, "%s-menu.png" % name), (420, 220, WIDTH - 420, 0))
                session.move_away()
                subprocess.run(["xdotool", "key", "Escape"], env=session.env, check=False)
            process.terminate()
            process.wait(15)
            wait(lambda: "StatusNotifierItem" not in session.registered_items(), what="the item to go", timeout=20)
    return 0


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    os.environ.setdefault("TAVLIN_HOSTS_SHOTS", argv[1])
    status = hostlib.run_as_user([os.path.abspath(argv[0])] + argv[1:])
    if status is not None:
        return status
    failed = 0
    for name in argv[2:] or list(ALL):
        try:
            run(argv[1], name)
            print("%s: done" % name)
        except Failure as failure:
            failed += 1
            print("%s: FAILED: %s" % (name, failure), file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
