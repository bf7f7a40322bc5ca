#!/usr/bin/env python3
"""Screenshots of every window in both languages, light and dark, at 100 % and 200 % scale: the
main window in the states a user meets most, the tray's panel, each pane of the settings window
and the reset confirmation. Usage: screenshots.py OUTPUT_FOLDER [NAME-PREFIX ...]"""

import os
import subprocess
import sys
import time

import tavlin_ui
import tray_panel_test
from tavlin_ui import Desktop, wait

SWITCH = {"uk": "Не давати комп’ютеру заснути", "en": "Keep the computer awake"}
RESTORE = {"uk": "Повернути звичайний сон", "en": "Restore normal sleep"}

# name: (settings, laptop, desktop options, start a session)
STATES = {
    "idle": ({}, {"battery": 80}, {}, False),
    "session-with-end": ({"session.length": 3600, "session.keepDisplayOn": True}, {"battery": 64, "on_battery": True}, {}, True),
    "closed-lid-pending": ({"session.closedLid": True}, {"battery": 90, "charging": True, "lid_closed": False}, {}, True),
    "warning-sleep-elsewhere": ({}, {"battery": None, "sleep_masked": True}, {}, False),
    "warning-low-battery": ({"battery.stopBelow": 15}, {"battery": 12, "on_battery": True}, {}, True),
    "error-no-lock": ({}, {"battery": 40, "on_battery": True, "lid_closed": True}, {"inhibitors": False}, True),
}


def steady(window):
    first = window.extents()
    time.sleep(0.3)
    return first == window.extents() and first[3] > 100


def shoot(folder, language, dark, state, scale=1):
    settings, laptop, options, session = STATES[state]
    settings = dict({"session.closedLid": False}, **settings)
    with Desktop(language=language, settings=settings, laptop=laptop, dark=dark, scale=scale, **options) as d:
        window = d.launch().window("Tavlin")
        switch = window.find("check box", SWITCH[language])
        if session:
            labels = len(window.texts())
            d.click(switch)
            wait(lambda: switch.checked or len(window.texts()) > labels, what="a session or a notice")
        if state == "warning-sleep-elsewhere":
            window.find("push button", RESTORE[language])
        wait(lambda: steady(window), what="a steady window")
        name = "%s-%s-%s%s.png" % (language, "dark" if dark else "light", state, "-200" if scale != 1 else "")
        d.screenshot(os.path.join(folder, name), window)


TABS = {
    "uk": ["Загальні", "Сеанс", "Батарея", "Дозволи", "Про програму"],
    "en": ["General", "Session", "Battery", "Permissions", "About"],
}
RESET = {"uk": "Скинути налаштування…", "en": "Reset Settings…"}


def suffix(dark, scale):
    return "%s%s" % ("dark" if dark else "light", "-200" if scale != 1 else "")


def shoot_panel(folder, language, dark, scale):
    # A tray at the bottom of the screen docks the icon; a click opens the panel above it.
    with Desktop(language=language, settings={"session.closedLid": False}, dark=dark, scale=scale) as d:
        tray_panel_test.start_tray(d)
        program = d.launch("--launched-at-login")
        icon = tray_panel_test.tray_icon(d)
        panel = tray_panel_test.open_panel(d, program, icon)
        wait(lambda: steady(panel), what="a steady panel")
        d.screenshot(os.path.join(folder, "panel-%s-%s.png" % (language, suffix(dark, scale))), panel)
        # The length pop-up, open.
        length = panel.find("combo box", {"uk": "Тривалість", "en": "Duration"}[language])
        d.click(length)
        wait(lambda: tavlin_ui._popup_items(program), what="the length pop-up")
        time.sleep(0.3)
        d.screenshot(os.path.join(folder, "panel-%s-%s-length.png" % (language, suffix(dark, scale))), panel)
        program.quit()


def old_service(d):
    """The files of the old service, so that Permissions shows its row with a prominent action."""
    legacy = os.path.join(d.root, "usr/local/libexec/app.tavlin.power")
    os.makedirs(os.path.dirname(legacy), exist_ok=True)
    open(legacy, "w").close()


def shoot_settings(folder, language, dark, scale):
    with Desktop(language=language, settings={"session.closedLid": False}, dark=dark, scale=scale) as d:
        old_service(d)
        program = d.launch("--language-relaunch")
        window = program.window(TABS[language][0], timeout=30)
        for index, title in enumerate(TABS[language]):
            if index:
                d.click(window.find("page tab", title))
                window = program.window(title)
            wait(lambda: steady(window), what="a steady window")
            d.screenshot(os.path.join(folder, "settings-%d-%s-%s-%s.png" % (
                index, TABS["en"][index].lower(), language, suffix(dark, scale))), window)
        d.click(window.find("push button", RESET[language]))
        time.sleep(0.3)
        d.screenshot(os.path.join(folder, "settings-4-reset-%s-%s.png" % (language, suffix(dark, scale))), window)
        program.quit()


def shoot_small_screen(folder, language, dark):
    """General and Permissions on a screen lower than they are: at the top and scrolled down."""
    with Desktop(language=language, settings={"session.closedLid": False}, dark=dark, screen="1024x480") as d:
        old_service(d)
        program = d.launch("--language-relaunch")
        window = program.window(TABS[language][0], timeout=30)
        for index in (0, 3):
            if index:
                d.click(window.find("page tab", TABS[language][index]))
                window = program.window(TABS[language][index])
            wait(lambda: steady(window), what="a steady window")
            name = "small-%d-%s-%s-%s" % (index, TABS["en"][index].lower(), language, suffix(dark, 1))
            d.screenshot(os.path.join(folder, name + "-top.png"), window)
            x, y, w, h = d.pixels(window)
            subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "20", "5"],
                           check=True, env=d.env)
            time.sleep(0.3)
            d.screenshot(os.path.join(folder, name + "-bottom.png"), window)
        program.quit()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "screenshots"
    only = sys.argv[2:]
    os.makedirs(folder, exist_ok=True)
    jobs = {}
    for language in ("uk", "en"):
        for dark in (False, True):
            for state in STATES:
                jobs["%s-%s-%s" % (language, "dark" if dark else "light", state)] = (
                    lambda l=language, k=dark, s=state: shoot(folder, l, k, s))
            for state in ("idle", "warning-low-battery"):
                jobs["%s-%s-%s-200" % (language, "dark" if dark else "light", state)] = (
                    lambda l=language, k=dark, s=state: shoot(folder, l, k, s, scale=2))
            for scale in (1, 2):
                jobs["panel-%s-%s" % (language, suffix(dark, scale))] = (
                    lambda l=language, k=dark, z=scale: shoot_panel(folder, l, k, z))
                jobs["settings-%s-%s" % (language, suffix(dark, scale))] = (
                    lambda l=language, k=dark, z=scale: shoot_settings(folder, l, k, z))
            jobs["small-%s-%s" % (language, suffix(dark, 1))] = (
                lambda l=language, k=dark: shoot_small_screen(folder, l, k))
    if only:
        jobs = {name: job for name, job in jobs.items() if name.startswith(tuple(only))}
    sys.argv = sys.argv[:1]
    return tavlin_ui.main(jobs)


if __name__ == "__main__":
    raise SystemExit(main())
