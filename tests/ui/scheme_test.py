#!/usr/bin/env python3
"""Every window in the desktop's colour scheme, read from the screen: the background and the
text of the main window, the settings window, the tray's panel and its menu in dark and light,
made in either scheme and changed while open; the panel's edge and the keyboard's focus ring."""

import os
import subprocess

import tavlin_ui
import tray_panel_test as tray
from tavlin_ui import Desktop, colours, contrast, luminance, wait


def crop(d, rect, name):
    x, y, w, h = rect
    path = os.path.join(d.home, name + ".png")
    subprocess.run(["/usr/bin/import", "-display", d.env["DISPLAY"], "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (w, h, x, y), "+repage", path], check=True, env=d.env)
    return colours(path)


def looks(d, window, label, dark):
    """The window's background (its most frequent colour) and the text of `label` (the colour
    of the label's area that stands out most from it), as the scheme wants them; None if not."""
    background = crop(d, d.pixels(window), "window")[0][1]
    inked = [rgb for count, rgb in crop(d, d.pixels(label), "label") if count >= 3]
    text = max(inked, key=lambda rgb: contrast(rgb, background))
    dark_enough = luminance(background) < 0.05 if dark else luminance(background) > 0.75
    readable = contrast(text, background) >= 4.5 and (luminance(text) > luminance(background)) == dark
    return (background, text) if dark_enough and readable else None


def follows(d, window, label, dark, what):
    return wait(lambda: looks(d, window, label, dark), what="%s in the %s scheme" % (what, "dark" if dark else "light"))


def panel_window(program):
    """The panel: the showing window of the panel's own title, 360 wide."""
    return wait(lambda: next((tavlin_ui.Node(w) for w in program.acc if w is not None
                              and w.name in ("Панель Tavlin", "Tavlin panel")
                              and "showing" in tavlin_ui.Node(w).states()
                              and tavlin_ui.Node(w).extents()[2] == 360), None), what="the panel")


def every_window_follows_the_scheme():
    with Desktop(language="uk", dark=True, settings={"session.closedLid": False}, screen="1280x800") as d:
        tray.start_tray(d)
        program = d.launch()
        icon = tray.tray_icon(d)
        main = program.window("Tavlin")
        main_title = main.find("label", "Tavlin")
        follows(d, main, main_title, True, "the main window")
        # The settings window, made second.
        main_id = wait(lambda: tray.x_window(d, "Tavlin"), what="the main window on X")
        subprocess.run(["xdotool", "key", "--window", main_id, "ctrl+comma"], check=True, env=d.env)
        settings = program.window("Загальні")
        settings_label = settings.find("label", "Мова інтерфейсу")
        follows(d, settings, settings_label, True, "the settings window")

        # The desktop turns light: both open windows follow.
        d.set_scheme(False)
        follows(d, settings, settings_label, False, "the settings window")
        subprocess.run(["xdotool", "windowraise", main_id], check=True, env=d.env)  # from under the settings
        follows(d, main, main_title, False, "the main window")

        # The panel, made third and in the light scheme, then turned dark while open.
        tray.click_at(d, icon)
        panel = panel_window(program)
        quit_row = panel.find("push button", "Вийти з Tavlin")
        follows(d, panel, quit_row, False, "the panel")
        d.set_scheme(True)
        background, _ = follows(d, panel, quit_row, True, "the panel")

        # Its edge stands out from it and from a white window behind it.
        x, y, w, h = d.pixels(panel)
        edge = crop(d, (x, y + 8, 1, h - 16), "edge")[0][1]
        assert contrast(edge, background) >= 3 and contrast(edge, (255, 255, 255)) >= 3, (edge, background)
        assert program.quit() == 0


def x_geometry(d, wid):
    out = subprocess.run(["xwininfo", "-id", wid], env=d.env, capture_output=True, text=True).stdout
    values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def tray_menu_follows_the_scheme():
    # No window was made yet: the menu alone shows the scheme, at once and after a change. The
    # widgets' menu is not in the Qt Quick tree: it is found on X, as the one new window.
    with Desktop(language="uk", dark=True, settings={"session.closedLid": False}, screen="1280x800") as d:
        tray.start_tray(d)
        program = d.launch("--launched-at-login")
        icon = tray.tray_icon(d)
        before = set(tray.xdotool(d, "search", "--onlyvisible", "--class", "tavlin"))
        for dark in (True, False):
            if not dark:
                d.set_scheme(False)
            menu = None
            for _ in range(3):  # a click right after the menu closed may go to its closing grab
                subprocess.run(["xdotool", "mousemove", str(icon[0]), str(icon[1]), "click", "3"], check=True, env=d.env)
                try:
                    menu = wait(lambda: _one_new(d, before), timeout=3, what="the menu")
                    break
                except tavlin_ui.Failure:
                    pass
            assert menu, "the menu did not open (%s)" % ("dark" if dark else "light")
            rect = x_geometry(d, menu)

            def right():
                found = colours_of(d, rect)
                background = found[0][1]
                text = max((rgb for count, rgb in found if count >= 3), key=lambda rgb: contrast(rgb, background))
                return ((luminance(background) < 0.05) if dark else (luminance(background) > 0.75)) and \
                    contrast(text, background) >= 4.5 and (luminance(text) > luminance(background)) == dark
            wait(right, what="the tray's menu in the %s scheme" % ("dark" if dark else "light"))
            subprocess.run(["xdotool", "key", "Escape"], check=True, env=d.env)
            wait(lambda: not _one_new(d, before), what="the menu closed")
        assert program.quit() == 0


def _one_new(d, before):
    new = [w for w in tray.xdotool(d, "search", "--onlyvisible", "--class", "tavlin") if w not in before]
    return new[0] if len(new) == 1 else None


def colours_of(d, rect):
    return crop(d, rect, "menu")


def focus_shows_in_every_window():
    with Desktop(language="en", settings={"session.closedLid": False}, screen="1280x800") as d:
        tray.start_tray(d)
        program = d.launch()
        icon = tray.tray_icon(d)
        main = program.window("Tavlin")

        def ring_around(window, keys):
            """Presses Tab, finds the focused control, and returns the colour of the band just
            left of it once that stands out 3:1 from what the band showed before."""
            before = {}
            candidates = [n for n in window.all() if n.role in ("push button", "check box", "combo box", "page tab")]
            for n in candidates:
                x, y, w, h = d.pixels(n)
                before[n.acc] = crop(d, (x - 3, y + 2, 2, h - 4), "before")[0][1]
            subprocess.run(["xdotool", "key", keys], check=True, env=d.env)
            focused = wait(lambda: next((n for n in candidates if "focused" in n.states()), None), what="a focused control")
            x, y, w, h = d.pixels(focused)
            return wait(lambda: (lambda after: after if contrast(after, before[focused.acc]) >= 3 else None)(
                crop(d, (x - 3, y + 2, 2, h - 4), "after")[0][1]), what="a ring around %r" % focused)

        x, y, w, h = main.extents()
        subprocess.run(["xdotool", "mousemove", str(x + 4), str(y + 4), "click", "1"], check=True, env=d.env)
        ring_around(main, "Tab")
        main_id = wait(lambda: tray.x_window(d, "Tavlin"), what="the main window on X")
        subprocess.run(["xdotool", "key", "--window", main_id, "ctrl+comma"], check=True, env=d.env)
        settings = program.window("General")
        wait(lambda: "active" in settings.states(), what="the settings window active")
        ring_around(settings, "Tab")

        subprocess.run(["xdotool", "key", "ctrl+w"], check=True, env=d.env)
        tray.click_at(d, icon)
        panel = panel_window(program)
        wait(lambda: "active" in panel.states(), what="the panel active")
        ring_around(panel, "Tab")
        assert program.quit() == 0


if __name__ == "__main__":
    raise SystemExit(tavlin_ui.main({
        "every_window_follows_the_scheme": every_window_follows_the_scheme,
        "focus_shows_in_every_window": focus_shows_in_every_window,
        "tray_menu_follows_the_scheme": tray_menu_follows_the_scheme,
    }))
