"""The tray hosts of Debian 12, each started headless in a Session of its own."""

import glob
import json
import os
import shutil
import subprocess
import time

from hostlib import Failure, Session, wait
from virtual_pointer import BTN_LEFT, BTN_MIDDLE, BTN_RIGHT, VirtualPointer

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 1280, 800
HOVER_S = 0.2


class X11Session(Session):
    """A host on an X server: Tavlin's windows and the pointer are the X server's."""

    def key(self, name):
        self.x("xdotool", "key", name)

    def x(self, *args, check=True):
        out = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20)
        if check and out.returncode != 0:
            raise Failure("%s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout

    def screenshot(self, path):
        self.x("import", "-display", self.env["DISPLAY"], "-window", "root", path)

    def click(self, x, y, button=1):
        # Not --sync, which waits on and on when the pointer is already there.
        self.x("xdotool", "mousemove", str(x), str(y))
        # A hand rests on the target before it presses: hosts act on what is under the pointer
        # once they have seen it come.
        time.sleep(HOVER_S)
        self.x("xdotool", "click", str(button))

    def move_away(self):
        self.x("xdotool", "mousemove", str(WIDTH // 2), str(HEIGHT // 2))

    def hover(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y))
        time.sleep(HOVER_S)

    def settle(self):
        """Waits until the bar looks the same in two screenshots in a row (animations done)."""
        last = None

        def same():
            nonlocal last
            shot = self.shot("settling")
            area = self.bar_area()
            result = last is not None and shot.box_of_changes(last, area) is None \
                and not shot.uniform(area)
            last = shot
            return result
        wait(same, what="the bar to settle", interval=0.5)

    def window_ids(self, title):
        return [int(w) for w in self.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title,
                                       check=False).split()]

    def active_window(self):
        out = self.x("xdotool", "getactivewindow", check=False).strip()
        return int(out) if out.isdigit() else None

    def allowed_actions(self, wid):
        return self.x("xprop", "-id", str(wid), "_NET_WM_ALLOWED_ACTIONS", check=False)

    def windows(self, title):
        """(x, y, w, h) of every mapped window of tavlin with this title."""
        found = []
        ids = self.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, check=False).split()
        for wid in ids:
            info = self.x("xwininfo", "-id", wid, check=False)
            values = {}
            for line in info.splitlines():
                line = line.strip()
                for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State"):
                    if line.startswith(key + ":"):
                        values[key] = line.split(":", 1)[1].strip()
            if values.get("Map State") == "IsViewable":
                found.append(tuple(int(values[k]) for k in
                                   ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")))
        return found


class GnomeX11(X11Session):
    """GNOME Shell 43 as the X11 window and compositing manager on Xvfb (software GL), with
    Debian's AppIndicator extension."""

    name = "gnome-x11"
    raises_on_launch = True
    extension = "ubuntu-appindicators@ubuntu.com"
    bar_height = 32  # measured below from the screen; this is the upper bound searched
    menu_row_from_bottom = 24  # the last row of a shell menu, from the menu's bottom edge
    menu_row_from_top = 28  # and its first row from its top edge (its shadow included)
    # The extension opens the item's menu on a single click (Activate only on a double click).
    click_opens_menu = True

    def start(self):
        self.env["DISPLAY"] = self.xvfb(WIDTH, HEIGHT)
        self.env.update({"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "GNOME", "LIBGL_ALWAYS_SOFTWARE": "1",
                         "GALLIUM_DRIVER": "llvmpipe"})
        subprocess.run(["gsettings", "set", "org.gnome.shell", "enabled-extensions", "['%s']" % self.extension],
                       env=self.env, check=True)
        subprocess.run(["gsettings", "set", "org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"],
                       env=self.env, check=False)
        # The shell's banners ("Screen Lock disabled") would cover what is measured.
        subprocess.run(["gsettings", "set", "org.gnome.desktop.notifications", "show-banners", "false"],
                       env=self.env, check=False)
        self.shell = self.spawn(["gnome-shell", "--x11", "--replace", "--sm-disable"], log="gnome-shell")
        wait(lambda: self.shell.poll() is None and self.bus_has("org.kde.StatusNotifierWatcher"),
             what="GNOME Shell and its StatusNotifierWatcher", timeout=60)
        if self.shell.poll() is not None:
            raise Failure("gnome-shell ended with %s" % self.shell.returncode)
        log = dict(self.logs)["gnome-shell"]
        wait(lambda: "GNOME Shell started" in open(log, errors="replace").read(), what="the shell's start",
             timeout=60)
        # The shell opens in the overview; a user's first key leaves it.
        self.x("xdotool", "key", "Escape")
        self.settle()

    def bar_area(self):
        # The tray icons sit in the right part of the top bar, left of the system menu; the
        # clock in the middle is left out, since it changes by itself.
        return (WIDTH * 2 // 3, 0, WIDTH // 3, self.bar_height)


class GnomeWayland(GnomeX11):
    """GNOME Shell 43 as a headless Wayland compositor (a virtual monitor, software GL), with
    the AppIndicator extension; Tavlin runs through the shell's Xwayland. Screenshots and the
    pointer go through the shell's and mutter's D-Bus interfaces (`gnome_input.py`)."""

    name = "gnome-wayland"
    raises_on_launch = True

    def start(self):
        self.env.update({"XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME", "LIBGL_ALWAYS_SOFTWARE": "1",
                         "GALLIUM_DRIVER": "llvmpipe"})
        for schema, key, value in (("org.gnome.shell", "enabled-extensions", "['%s']" % self.extension),
                                   ("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"),
                                   ("org.gnome.desktop.notifications", "show-banners", "false")):
            subprocess.run(["gsettings", "set", schema, key, value], env=self.env, check=True)
        self.shell = self.spawn(["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
                                 "%dx%d" % (WIDTH, HEIGHT), "--sm-disable"], log="gnome-shell")
        log = dict(self.logs)["gnome-shell"]
        wait(lambda: self.shell.poll() is None and "GNOME Shell started" in open(log, errors="replace").read(),
             what="GNOME Shell's start", timeout=60)
        wait(lambda: self.bus_has("org.kde.StatusNotifierWatcher"), what="the extension's watcher")
        self.env["WAYLAND_DISPLAY"] = "wayland-0"
        self.env["DISPLAY"] = wait(self.xwayland_display, what="the shell's Xwayland display")
        auth = wait(lambda: glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"], ".mutter-Xwaylandauth.*")),
                    what="the shell's Xauthority file")
        self.env["XAUTHORITY"] = auth[0]
        self.input = subprocess.Popen(["python3", os.path.join(HERE, "gnome_input.py")], env=self.env,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                      start_new_session=True)
        self.processes.append(self.input)
        if self.input.stdout.readline().strip() != "ready":
            raise Failure("mutter's remote desktop session did not start")
        # The shell shows that a remote session runs by an orange sign in the bar beside the
        # tray's icons, which move once it is there.
        def orange(image):
            bx, by, bw, bh = self.bar_area()
            return any(r > 180 and 110 < g < 180 and b < 80 for (r, g, b) in
                       (image.at(x, by + bh // 2) for x in range(bx, bx + bw)))
        try:
            wait(lambda: orange(self.shot("settling")), timeout=5, interval=0.3)
        except Failure:
            pass
        self.hover(WIDTH // 2, HEIGHT // 2)
        # The shell opens in the overview; a click on the empty desktop in it leaves it.
        self.click(WIDTH // 2, HEIGHT - 20)
        self.settle()

    def xwayland_display(self):
        # mutter takes the first free display numbers: the lock files name the shell's pid.
        for lock in sorted(glob.glob("/tmp/.X*-lock")):
            try:
                pid = int(open(lock).read().strip())
            except (OSError, ValueError):
                continue
            if pid == self.shell.pid:
                return ":" + os.path.basename(lock)[2:-5]
        return None

    def command(self, line):
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        answer = self.input.stdout.readline().strip()
        if answer != "ok":
            raise Failure("%s: %s" % (line, answer or "no answer"))

    def screenshot(self, path):
        self.command("shot %s" % path)

    def hover(self, x, y):
        self.command("move %d %d" % (x, y))

    def move_away(self):
        self.hover(WIDTH // 2, HEIGHT // 2)

    def click(self, x, y, button=1):
        self.hover(x, y)
        time.sleep(HOVER_S)
        self.command("press %d" % button)
        self.command("release %d" % button)

    def key(self, name):
        # Into the Xwayland server (XTEST): the keys of mutter's remote desktop session did not
        # reach the panel, an X11 window outside the window manager's care.
        X11Session.key(self, name)


class Xfce(X11Session):
    """xfce4-panel 4.18 with its status tray plugin (StatusNotifierItem and XEmbed) and xfwm4,
    on Xvfb, with a panel configuration of our own: one dark bar at the top."""

    name = "xfce"
    raises_on_launch = True
    bar_height = 28
    menu_row_from_bottom = 14
    menu_row_from_top = 14
    click_opens_menu = False

    def start(self):
        self.env["DISPLAY"] = self.xvfb(WIDTH, HEIGHT)
        self.env.update({"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "XFCE"})
        channel = os.path.join(self.env["XDG_CONFIG_HOME"], "xfce4", "xfconf", "xfce-perchannel-xml")
        os.makedirs(channel)
        with open(os.path.join(HERE, "xfce4-panel.xml")) as source, \
                open(os.path.join(channel, "xfce4-panel.xml"), "w") as target:
            target.write(source.read())
        self.wm = self.spawn(["xfwm4", "--compositor=off", "--sm-client-disable"], log="xfwm4")
        wait(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", check=False),
             what="xfwm4")
        self.panel = self.spawn(["xfce4-panel", "--disable-wm-check"], log="xfce4-panel")
        wait(lambda: self.panel.poll() is None and self.bus_has("org.kde.StatusNotifierWatcher"),
             what="xfce4-panel's status tray", timeout=60)

    def bar_area(self):
        return (0, 0, WIDTH, self.bar_height)


class Sway(Session):
    """sway 1.7 on its headless backend (pixman), with waybar's tray; Tavlin runs through the
    session's Xwayland, as it does on a Wayland session by default."""

    name = "sway"
    # sway marks a window that asks for the focus as urgent unless the user's configuration
    # says otherwise (focus_on_window_activation): nothing to check here.
    raises_on_launch = False
    bar_height = 30
    menu_row_from_bottom = 14
    menu_row_from_top = 14
    click_opens_menu = False

    def start(self):
        config = os.path.join(self.root, "sway.conf")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 mode %dx%d position 0 0\n" % (WIDTH, HEIGHT))
            f.write("xwayland enable\n")
            f.write("default_border normal\n")
            f.write("exec waybar --config %s --style %s\n" % (os.path.join(HERE, "waybar.json"),
                                                              os.path.join(HERE, "waybar.css")))
            f.write("exec sh -c 'echo $DISPLAY > %s/display'\n" % self.root)
        self.env.update({"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_HEADLESS_OUTPUTS": "1",
                         "WLR_LIBINPUT_NO_DEVICES": "1", "XDG_SESSION_TYPE": "wayland",
                         "XDG_CURRENT_DESKTOP": "sway"})
        self.sway = self.spawn(["sway", "--config", config], log="sway")
        sockets = wait(lambda: self.sway.poll() is None and glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"],
                                                                                   "sway-ipc.*.sock")),
                       what="sway's socket", timeout=60)
        self.env["SWAYSOCK"] = sockets[0]
        wayland = wait(lambda: [p for p in glob.glob(os.path.join(self.env["XDG_RUNTIME_DIR"], "wayland-*"))
                                if not p.endswith(".lock")], what="sway's Wayland socket")
        self.env["WAYLAND_DISPLAY"] = os.path.basename(wayland[0])
        display = os.path.join(self.root, "display")
        wait(lambda: os.path.exists(display) and open(display).read().strip(), what="Xwayland's display")
        self.env["DISPLAY"] = open(display).read().strip()
        wait(lambda: self.bus_has("org.kde.StatusNotifierWatcher"), what="waybar's tray", timeout=60)
        # The headless backend has no mouse: a virtual one, which the seat takes like a real one.
        self.pointer = VirtualPointer(wayland[0], WIDTH, HEIGHT)
        self.pointer.move(WIDTH // 2, HEIGHT // 2)

    def msg(self, *args):
        out = subprocess.run(["swaymsg"] + list(args), env=self.env, capture_output=True, text=True, timeout=20)
        if out.returncode != 0:
            raise Failure("swaymsg %s: %s %s" % (" ".join(args), out.stdout.strip(), out.stderr.strip()))
        return out.stdout

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env, check=True, timeout=20, capture_output=True)

    def click(self, x, y, button=1):
        code = {1: BTN_LEFT, 2: BTN_MIDDLE, 3: BTN_RIGHT}[button]
        self.pointer.move(x, y)
        time.sleep(HOVER_S)
        self.pointer.button(code, True)
        self.pointer.button(code, False)

    def move_away(self):
        self.pointer.move(WIDTH // 2, HEIGHT // 2)

    def hover(self, x, y):
        self.pointer.move(x, y)

    def windows(self, title):
        return X11Session.windows(self, title)

    x = X11Session.x
    window_ids = X11Session.window_ids

    def bar_area(self):
        return (0, 0, WIDTH, self.bar_height)

    def views(self):
        """sway's own view of its windows: (app id or class, title, floating, rect)."""
        tree = json.loads(self.msg("-t", "get_tree", "-r"))
        found = []

        def walk(node, floating):
            if node.get("pid") and node.get("name") is not None:
                ident = node.get("app_id") or (node.get("window_properties") or {}).get("class")
                r = node["rect"]
                found.append((ident, node["name"], floating, (r["x"], r["y"], r["width"], r["height"])))
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(tree, False)
        return found


class Plasma(X11Session):
    """KDE Plasma 5.27 on Xvfb: plasmashell with one panel at the top, a spacer and the system
    tray at its right end (`plasma-appletsrc`; the tray's own applets are left out, so that
    only Tavlin's item comes), kwin_x11 without compositing, and kded5, whose module is the
    StatusNotifierWatcher."""

    name = "plasma"
    raises_on_launch = True
    bar_height = 30  # the panel's thickness in Breeze
    menu_row_from_bottom = 16
    menu_row_from_top = 16
    click_opens_menu = False
    activity_manager = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd"

    def start(self):
        self.env["DISPLAY"] = self.xvfb(WIDTH, HEIGHT)
        self.env.update({"XDG_SESSION_TYPE": "x11", "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true",
                         "KDE_SESSION_VERSION": "5", "LIBGL_ALWAYS_SOFTWARE": "1", "KWIN_COMPOSE": "N"})
        # The services the shell starts through the bus (kglobalaccel) need the display: the
        # bus was started before it.
        keys = ("DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION",
                "LIBGL_ALWAYS_SOFTWARE")
        self.call("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus", "--method",
                  "org.freedesktop.DBus.UpdateActivationEnvironment",
                  "{%s}" % ", ".join("'%s': '%s'" % (k, self.env[k]) for k in keys))
        shutil.copy(os.path.join(HERE, "plasma-appletsrc"),
                    os.path.join(self.env["XDG_CONFIG_HOME"], "plasma-org.kde.plasma.desktop-appletsrc"))
        self.wm = self.spawn(["kwin_x11", "--replace"], log="kwin_x11")
        wait(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", check=False),
             what="kwin_x11")
        # The shell does not load its panels without the activity manager.
        self.spawn([self.activity_manager], log="kactivitymanagerd")
        wait(lambda: self.bus_has("org.kde.ActivityManager"), what="kactivitymanagerd")
        self.kded = self.spawn(["kded5"], log="kded5")
        wait(lambda: self.kded.poll() is None and self.bus_has("org.kde.StatusNotifierWatcher"),
             what="kded5's StatusNotifierWatcher", timeout=60)
        self.shell = self.spawn(["plasmashell", "--no-respawn"], log="plasmashell")
        wait(lambda: self.shell.poll() is None and self.bus_has("org.kde.StatusNotifierHost-%d" % self.shell.pid),
             what="plasmashell's tray", timeout=60)
        wait(lambda: not self.shot("settling").uniform(self.bar_area()), what="the panel", timeout=30)
        self.settle()

    def bar_area(self):
        return (0, 0, WIDTH, self.bar_height)


HOSTS = {cls.name: cls for cls in (GnomeX11, GnomeWayland, Xfce, Plasma, Sway)}
