#!/usr/bin/env python3
"""Screenshots of the main window in both languages, light and dark, in the states a user
meets most, and at 200 % scale. Usage: screenshots.py OUTPUT_FOLDER"""

import os
import sys
import time

import tavlin_ui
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


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "screenshots"
    os.makedirs(folder, exist_ok=True)
    jobs = {}
    for language in ("uk", "en"):
        for dark in (False, True):
            for state in STATES:
                jobs["%s-%s-%s" % (language, "dark" if dark else "light", state)] = (
                    lambda l=language, k=dark, s=state: shoot(folder, l, k, s))
        for state in ("idle", "warning-low-battery"):
            jobs["%s-light-%s-200" % (language, state)] = (lambda l=language, s=state: shoot(folder, l, False, s, scale=2))
    sys.argv = sys.argv[:1]
    return tavlin_ui.main(jobs)


if __name__ == "__main__":
    raise SystemExit(main())
