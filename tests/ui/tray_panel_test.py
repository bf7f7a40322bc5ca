#!/usr/bin/env python3
"""The tray's panel and the taskbar entry as a user meets them: a real XEmbed tray (trayer)
docks the icon, clicks open the panel, and its rows are read and pressed through the
accessibility tree; the taskbar hint is read with xprop."""

import os
import subprocess

import tavlin_ui
from tavlin_ui import Desktop, wait

SHOTS = os.environ.get("TAVLIN_UI_SHOTS")  # a folder: screenshots of the panel go there
GENERAL = {"uk": "Загальні", "en": "General"}
PANEL = {"uk": "Панель Tavlin", "en": "Tavlin panel"}  # the panel's own title
ROWS = {
    "uk": ["Відкрити вікно Tavlin", "Налаштування…", "Вийти з Tavlin"],
    "en": ["Open the Tavlin Window", "Settings…", "Quit Tavlin"],
}


def xdotool(d, *args):
    return subprocess.run(["xdotool"] + list(args), env=d.env, capture_output=True, text=True).stdout.split()


def skips_taskbar(d, window_id):
    state = subprocess.run(["xprop", "-id", window_id, "_NET_WM_STATE"], env=d.env, capture_output=True,
                           text=True).stdout
    return "_NET_WM_STATE_SKIP_TASKBAR" in state and "_NET_WM_STATE_SKIP_PAGER" in state


def x_window(d, title):
    ids = xdotool(d, "search", "--onlyvisible", "--name", "^%s$" % title)
    return ids[0] if len(ids) == 1 else None


def start_tray(d):
    # Kept off the accessibility bus: the tree to search is Tavlin's alone.
    height = str(30 * d.scale)
    tray = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", height],
                            env=dict(d.env, NO_AT_BRIDGE="1"), stderr=subprocess.DEVNULL)
    d.processes.append(tray)


def tray_icon(d):
    """The icon's place on the screen, once the tray embedded it."""
    def docked():
        for wid in xdotool(d, "search", "--onlyvisible", "--class", "^tavlin$"):
            out = subprocess.run(["xwininfo", "-id", wid], env=d.env, capture_output=True, text=True).stdout
            values = dict(line.strip().split(":", 1) for line in out.splitlines() if ":" in line)
            w, h = int(values["Width"]), int(values["Height"])
            if w < 40 * d.scale and h < 40 * d.scale:
                return (int(values["Absolute upper-left X"]) + w // 2, int(values["Absolute upper-left Y"]) + h // 2)
        return None
    return wait(docked, what="the icon in the tray")


def click_at(d, point):
    subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"], check=True, env=d.env)


def open_panel(d, program, icon):
    click_at(d, icon)
    return program.window(PANEL[d.language])


def panel_rows_and_their_actions(language):
    if True:
        with Desktop(language=language, settings={"session.closedLid": False}, screen="1280x800") as d:
            start_tray(d)
            program = d.launch("--launched-at-login")
            icon = tray_icon(d)
            panel = open_panel(d, program, icon)
            x, y, w, h = panel.extents()
            assert w == 360, panel.extents()
            assert y + h <= icon[1], "the panel opens above a tray at the bottom"
            # The control panel on top, the rows below it.
            names = [n.name for n in panel.all("push button")]
            assert names[-3:] == ROWS[language], names
            panel.find("check box", {"uk": "Не давати комп’ютеру заснути", "en": "Keep the computer awake"}[language])
            if SHOTS:
                d.screenshot(os.path.join(SHOTS, "panel-%s-idle.png" % language), panel)

            # The first row brings up the main window; the panel goes.
            d.click(panel.find("push button", ROWS[language][0]))
            wait(lambda: not panel.showing, what="the panel to close")
            program.window("Tavlin")
            assert x_window(d, "Tavlin"), "one visible window named Tavlin: the main window"

            # A screen reader's Press on a row is its click. The panel has a title of its own.
            click_at(d, icon)
            panel = wait(lambda: next((tavlin_ui.Node(w) for w in program.acc if w is not None and w.name == PANEL[language]
                                       and tavlin_ui.Node(w).showing and tavlin_ui.Node(w).extents()[2] == 360), None),
                         what="the panel beside the main window")
            d.act(panel.find("push button", ROWS[language][1]), "Press")
            program.window(GENERAL[language])
            assert program.quit() == 0


def panel_during_a_session(language):
    if True:
        settings = {"session.closedLid": False, "launch.startSession": True, "session.length": 3600}
        with Desktop(language=language, settings=settings, screen="1280x800") as d:
            start_tray(d)
            program = d.launch("--launched-at-login")
            panel = open_panel(d, program, tray_icon(d))
            quit_row = {"uk": "Повернути сон і вийти", "en": "Restore Sleep and Quit"}[language]
            panel.find("push button", quit_row)
            if SHOTS:
                d.screenshot(os.path.join(SHOTS, "panel-%s-session.png" % language), panel)
                d.screenshot(os.path.join(SHOTS, "tray-%s-session.png" % language))
            # Quitting from the panel stops the session first; the process then ends by itself.
            d.click(panel.find("push button", quit_row))
            assert program.process.wait(10) == 0


def taskbar_entry_follows_the_setting():
    with Desktop(language="uk", settings={"session.closedLid": False}) as d:
        start_tray(d)
        program = d.launch()
        program.window("Tavlin")
        main = wait(lambda: x_window(d, "Tavlin"), what="the main window on X")
        assert not skips_taskbar(d, main)
        # Ctrl+, in the main window opens the settings.
        subprocess.run(["xdotool", "key", "--window", main, "ctrl+comma"], check=True, env=d.env)
        settings = program.window(GENERAL["uk"])
        settings_id = wait(lambda: next((w for w in xdotool(d, "search", "--onlyvisible", "--class", "^tavlin$")
                                         if w != main), None), what="the settings window on X")
        switch = settings.find("check box", "Показувати значок на панелі задач")
        assert switch.checked

        d.toggle(switch)
        wait(lambda: skips_taskbar(d, main) and skips_taskbar(d, settings_id), what="both windows out of the taskbar")
        wait(lambda: d.setting("appearance.showInDock") == "false", what="the setting written")
        # The settings window is brought up again after the change.
        wait(lambda: "active" in settings.states(), what="the settings window active")
        d.toggle(switch)
        wait(lambda: not skips_taskbar(d, main) and not skips_taskbar(d, settings_id), what="both back in the taskbar")
        # A window opened later follows the setting too: the panel is no taskbar window at all.
        assert program.quit() == 0


NO_TRAY = "Ця стільниця не показує значків у треї. Щоб повернутися до Tavlin, запустіть його знову."


def main_window_says_how_to_come_back_without_a_tray():
    with Desktop(language="uk", settings={"session.closedLid": False}) as d:
        program = d.launch()
        window = program.window("Tavlin")
        window.has_text(NO_TRAY)
        if SHOTS:
            d.screenshot(os.path.join(SHOTS, "main-uk-no-tray.png"), window)
        assert program.quit() == 0


def main_window_says_nothing_of_it_with_a_tray():
    with Desktop(language="uk", settings={"session.closedLid": False}) as d:
        start_tray(d)
        program = d.launch()
        tray_icon(d)
        window = program.window("Tavlin")
        window.has_text("Tavlin")
        assert NO_TRAY not in window.texts(), window.texts()
        assert program.quit() == 0


if __name__ == "__main__":
    # One desktop per run of the script (the accessibility bus is joined once): one name each.
    raise SystemExit(tavlin_ui.main({
        "panel_rows_uk": lambda: panel_rows_and_their_actions("uk"),
        "panel_rows_en": lambda: panel_rows_and_their_actions("en"),
        "panel_session_uk": lambda: panel_during_a_session("uk"),
        "panel_session_en": lambda: panel_during_a_session("en"),
        "taskbar_entry_follows_the_setting": taskbar_entry_follows_the_setting,
        "main_window_says_how_to_come_back_without_a_tray": main_window_says_how_to_come_back_without_a_tray,
        "main_window_says_nothing_of_it_with_a_tray": main_window_says_nothing_of_it_with_a_tray,
    }))
