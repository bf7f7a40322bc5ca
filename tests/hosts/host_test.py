"""The real tavlin in a real tray host: the item registers, the resting paw stands out from the
bar, single clicks open the panel by the icon every time, and the right click's menu quits.

    host_test.py gnome-x11 | gnome-wayland | xfce | plasma | sway

Run as root, it starts itself again as an unprivileged user (the hosts refuse root). Prints the
host's figures; TAVLIN_HOSTS_SHOTS names a folder for the screenshots.
"""

import os
import sys
import time

import hostlib
from hostlib import Failure, wait
from hosts import HOSTS, WIDTH, HEIGHT

PANEL_TITLE = "Tavlin panel"
MIN_CONTRAST = 3.0  # WCAG's least contrast for the parts of a graphic that must be seen
DOUBLE_CLICK_S = 0.5  # GNOME's and GTK's double-click time (400 ms) and a little more


def find_icon(session, before, timeout=10):
    """The icon's box on the bar: where the bar changed once the item was drawn, once it stays
    the same between two screenshots."""
    area = session.bar_area()
    last = None

    def settled():
        nonlocal last
        box = session.shot("bar").box_of_changes(before, area)
        same = box is not None and box == last
        last = box
        return box if same else None
    return wait(settled, what="the icon on the bar", interval=0.3, timeout=timeout)


def probe_icon(session, before):
    """Where an item that cannot be seen is: the host's hover highlight, found by moving the
    pointer along the bar from its right end, as a user searching for it would."""
    bx, by, bw, bh = session.bar_area()
    for x in range(bx + bw - 8, bx, -10):
        session.hover(x, by + bh // 2)
        box = session.shot("probe").box_of_changes(before, (bx, by, bw, bh))
        # A highlight over a place that was empty before tavlin came.
        if box and box[2] < 80 and before.uniform(box):
            session.move_away()
            return box
    raise Failure("no trace of the item on the bar, not even under the pointer")


def panels(session):
    return session.windows(PANEL_TITLE)


def menu_below(session, icon, before, button):
    """Clicks the icon and returns the box of the menu that opens below it."""
    x, y = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
    bx, by, bw, bh = session.bar_area()
    # A menu opens by its icon: the rest of the screen (a notification) is no part of it.
    left = max(0, x - 300)
    below = (left, by + bh, min(WIDTH, x + 300) - left, HEIGHT // 2)
    session.click(x, y, button=button)
    last = None

    def menu_settled():
        nonlocal last
        box = session.shot("menu").box_of_changes(before, below)
        same = box is not None and box == last and box[3] > 40
        last = box
        return box if same else None
    return wait(menu_settled, what="the menu below the icon", timeout=10, interval=0.3)


def click_opens_panel(session, icon, figures, n):
    x, y = icon[0] + icon[2] // 2, icon[1] + icon[3] // 2
    before = session.shot("before-click-%d" % n)
    if session.click_opens_menu:
        # The host opens the item's menu on a click: its first row opens the panel.
        menu = menu_below(session, icon, before, button=1)
        session.shot("click-menu-%d" % n)
        figures["menu on a click"] = "%dx%d at %d,%d" % (menu[2], menu[3], menu[0], menu[1])
        session.click(menu[0] + menu[2] // 2, menu[1] + session.menu_row_from_top)
    else:
        session.click(x, y)
    wait(lambda: panels(session), what="the panel after single click %d on the icon" % n, timeout=10)
    last = None

    def settled():
        # Where a compositor places the window itself, its place may come a moment later.
        nonlocal last
        found = panels(session)
        same = found == last
        last = found
        return found if same else None
    found = wait(settled, what="the panel to stay in place", timeout=10, interval=0.1)
    if len(found) != 1:
        raise Failure("%d panels open" % len(found))
    panel = found[0]
    # Mapped is not yet seen: the compositor shows it.
    px, py, pw, ph = panel
    wait(lambda: session.shot("panel-%d" % n).box_of_changes(before, (px, py + ph // 3, pw, ph // 3)),
         what="the panel on the screen", timeout=10, interval=0.3)
    ids = session.window_ids(PANEL_TITLE)
    wm_class = session.x("xprop", "-id", str(ids[0]), "WM_CLASS", check=False).strip() if ids else ""
    if '"tavlin-panel"' not in wm_class:
        raise Failure("the panel has no X11 instance name of its own: %s" % wm_class)
    figures["panel's name"] = "%s, %s" % (PANEL_TITLE, wm_class.split("=", 1)[-1].strip())
    if hasattr(session, "views"):
        floating = [v for v in session.views() if v[1] == PANEL_TITLE]
        if not floating or not floating[0][2]:
            raise Failure("sway does not float the panel: %r" % floating)
        figures["panel in sway"] = "floating"
    figures.setdefault("clicks that opened the panel", 0)
    figures["clicks that opened the panel"] += 1
    check_place(session, panel, icon)
    return panel


def check_place(session, panel, icon):
    px, py, pw, ph = panel
    ix, iy, iw, ih = icon
    bx, by, bw, bh = session.bar_area()
    centre = ix + iw // 2
    if not (px <= centre < px + pw):
        raise Failure("the panel %r is not by the icon %r" % (panel, icon))
    if not (0 <= px and px + pw <= WIDTH and 0 <= py and py + ph <= HEIGHT):
        raise Failure("the panel %r is cut by the screen's edge" % (panel,))
    gap = py - (iy + ih)
    if not (0 <= gap <= 24):
        raise Failure("the panel %r does not open just below the bar's icon %r (gap %d)" % (panel, icon, gap))


def click_closes_panel(session, icon, figures):
    if session.click_opens_menu:
        session.key("Escape")
        how = "Escape"
    else:
        session.click(icon[0] + icon[2] // 2, icon[1] + icon[3] // 2)
        how = "clicks on the icon"
    wait(lambda: not panels(session), what="the panel to close by %s" % how, timeout=10)
    key = "closed by " + how
    figures[key] = figures.get(key, 0) + 1


def right_click_menu_quits(session, icon, figures):
    menu = menu_below(session, icon, session.shot("before-menu"), button=3)
    session.shot("right-click-menu")
    figures["menu"] = "%dx%d at %d,%d" % (menu[2], menu[3], menu[0], menu[1])
    if panels(session):
        raise Failure("the right click opened the panel")
    # The quit row is the menu's last.
    session.click(menu[0] + menu[2] // 2, menu[1] + menu[3] - session.menu_row_from_bottom)
    status = wait(lambda: session.tavlin.poll() is not None and [session.tavlin.returncode],
                  what="tavlin to quit by the menu's last row", timeout=15)[0]
    if status != 0:
        raise Failure("tavlin ended with %s after its quit row" % status)


def x_server_time():
    # Xorg and Xvfb stamp events with the monotonic clock in milliseconds.
    return int(time.clock_gettime(time.CLOCK_MONOTONIC) * 1000) & 0xFFFFFFFF


def window_and_second_launch(session, figures):
    """The main window: no maximize button where it has a fixed size; covered by another
    application's window, it comes to the front on a second launch with the launcher's time."""
    session.launch(at_login=False)
    main = wait(lambda: session.window_ids("Tavlin"), what="the main window")[0]
    actions = session.allowed_actions(main)
    if "_NET_WM_ACTION_MAXIMIZE" in actions:
        raise Failure("the fixed-size main window can be maximized: %s" % actions.strip())
    figures["main window's actions"] = "no maximize"
    cover = session.spawn(["xmessage", "-name", "cover", "-bg", "#ff00ff", "-geometry",
                           "%dx%d+0+0" % (WIDTH, HEIGHT), "A window of another application"], log="xmessage")
    wait(lambda: session.active_window() not in (None, main), what="the other window to take the focus")
    mx, my, mw, mh = session.windows("Tavlin")[0]
    magenta = (255, 0, 255)
    wait(lambda: session.shot("covered").at(mx + mw // 2, my + mh // 2) == magenta,
         what="the other window to cover the main window", interval=0.3)
    second = session.run_tavlin({"DESKTOP_STARTUP_ID": "harness-launcher-1_TIME%d" % x_server_time()})
    if second != 0:
        raise Failure("the second launch ended with %s" % second)
    wait(lambda: session.active_window() == main, what="the main window to come to the front", timeout=10)
    wait(lambda: session.shot("raised").at(mx + mw // 2, my + mh // 2) != magenta,
         what="the main window to be seen in front", interval=0.3)
    figures["second launch"] = "raised the covered main window"
    cover.terminate()


def run(name):
    figures = {}
    with HOSTS[name]() as session:
        session.move_away()
        before = session.shot("bar-empty")
        started = time.monotonic()
        session.launch()
        wait(lambda: "StatusNotifierItem" in session.registered_items(), what="the item in the watcher",
             timeout=20)
        figures["registered after"] = "%.2f s" % (time.monotonic() - started)
        try:
            icon = find_icon(session, before)
            figures["icon"] = "%dx%d at %d,%d" % (icon[2], icon[3], icon[0], icon[1])
        except Failure:
            icon = probe_icon(session, before)
            figures["icon"] = "invisible; found under the pointer at %dx%d at %d,%d" % (icon[2], icon[3], icon[0], icon[1])
        shot = session.shot("resting")
        bx, by, bw, bh = session.bar_area()
        background = before.background((bx, by, bw, bh))
        contrast = shot.contrast(icon, background)
        figures["contrast of the resting paw against the bar"] = "%.1f:1 (bar #%02x%02x%02x)" % ((contrast,) + background)
        failures = []
        if contrast < MIN_CONTRAST:
            # Reported with the rest: the clicks are checked all the same.
            failures.append("the resting paw is hardly visible on the bar: contrast %.2f:1" % contrast)
        try:
            for n in (1, 2):
                panel = click_opens_panel(session, icon, figures, n)
                figures["panel"] = "%dx%d at %d,%d" % (panel[2], panel[3], panel[0], panel[1])
                # Each click is a click of its own, not the second half of a double click.
                time.sleep(DOUBLE_CLICK_S)
                click_closes_panel(session, icon, figures)
                time.sleep(DOUBLE_CLICK_S)
            right_click_menu_quits(session, icon, figures)
            if session.raises_on_launch:
                window_and_second_launch(session, figures)
            if failures:
                raise Failure("; ".join(failures))
        except Failure as failure:
            if failures and str(failure) != "; ".join(failures):
                failures.append(str(failure))
                raise Failure("; ".join(failures))
            raise
        finally:
            for key, value in figures.items():
                print("%s: %s: %s" % (name, key, value))
    return 0


def main(argv):
    if len(argv) != 2 or argv[1] not in HOSTS:
        print("usage: host_test.py %s" % " | ".join(HOSTS), file=sys.stderr)
        return 2
    status = hostlib.run_as_user([os.path.abspath(argv[0])] + argv[1:])
    if status is not None:
        return status
    try:
        return run(argv[1])
    except Failure as failure:
        print("%s: FAILED: %s" % (argv[1], failure), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
