#!/usr/bin/env python3
"""The main window as a user and a screen reader meet it, through the accessibility tree."""

import subprocess

import os

import tavlin_ui
from tavlin_ui import Desktop, wait

SESSION = "Не давати комп’ютеру заснути"
LENGTH = "Тривалість"
LID = "Працювати із закритою кришкою"
DISPLAY = "Не гасити екран"
LENGTHS = ["Без обмеження", None, "15 хвилин", "30 хвилин", "1 година", "2 години", "3 години", "4 години",
           "6 годин", "8 годин", "12 годин"]


def detail(window):
    """The session tile's detail line, as a screen reader reads the switch."""
    return window.find("check box", SESSION).description


def session_tile_options_and_length():
    with Desktop(settings={"session.closedLid": False}) as d:
        window = d.launch().window("Tavlin")
        wait(lambda: detail(window) == "Комп’ютер засинає як зазвичай", what="the idle detail")
        switch = window.find("check box", SESSION)
        assert not switch.checked

        # The switch starts a session; a click anywhere on the tile's label stops it.
        d.toggle(switch)
        wait(lambda: detail(window).startswith("Увімкнено о "), what="the session detail, not " + detail(window))
        d.click(window.find("push button", SESSION))
        wait(lambda: not switch.checked and detail(window) == "Комп’ютер засинає як зазвичай", what="the tile's click to stop")

        # A screen reader's toggle takes the same road as a click.
        d.act(switch, "Toggle")
        wait(lambda: switch.checked and detail(window).startswith("Увімкнено о "), what="the toggle action to start")
        d.act(switch, "Toggle")
        wait(lambda: not switch.checked, what="the toggle action to stop")

        # The options write the settings; their rows describe themselves.
        lid = window.find("check box", LID)
        assert lid.description == "Із закритою кришкою комп’ютер засне", lid.description
        d.toggle(lid)
        wait(lambda: d.setting("session.closedLid") == "true", what="the closed-lid setting")
        assert lid.description == "Сон вимкнеться повністю, навіть від батареї", lid.description
        d.toggle(lid)
        display = window.find("check box", DISPLAY)
        d.toggle(display)
        wait(lambda: display.description == "Поки кришка відкрита", what="the display detail")

        length = window.find("combo box", LENGTH)
        assert d.items(length) == LENGTHS, d.items(length)
        d.choose(length, "1 година")
        wait(lambda: d.setting("session.length") == "3600", what="the length in the settings file")
        wait(lambda: length.description == "Потім комп’ютер знову зможе заснути", what="the length detail")
        d.toggle(switch)
        wait(lambda: detail(window).startswith("Залишилось "), what="the remaining time")
        assert length.description == "Якщо змінити, відлік почнеться заново", length.description


def notice_grows_and_shrinks_the_window_from_a_fixed_top():
    with Desktop(settings={"session.closedLid": False}) as d:
        window = d.launch().window("Tavlin")
        window.find("check box", SESSION)
        x, y, w, h = wait(lambda: window.extents() if window.extents()[3] > 100 else None, what="a laid-out window")
        assert w == 440, w

        # Another program masks sleep: the warning appears with its button, the window grows.
        d.set_laptop(battery=80, sleep_masked=True)
        window.has_text("Сон вимкнено поза Tavlin", timeout=15)
        window.find("push button", "Повернути звичайний сон")
        grown = wait(lambda: window.extents() if window.extents()[3] > h + 40 else None, what="a taller window")
        assert grown[:3] == (x, y, w), (grown, (x, y, w))

        # Sleep comes back by itself: the notice goes, the window shrinks back.
        d.set_laptop(battery=80, sleep_masked=False)
        window.absent("push button", "Повернути звичайний сон", timeout=15)
        wait(lambda: window.extents() == (x, y, w, h), what="the first size again, not %r" % (window.extents(),))


def a_start_that_fails_leaves_the_switch_off():
    # No lock service answers: the start fails and says so; the switch shows no session.
    with Desktop(settings={"session.closedLid": False}, inhibitors=False) as d:
        window = d.launch().window("Tavlin")
        switch = window.find("check box", SESSION)
        d.click(switch)
        window.has_text("Система не дозволила вимкнути сон")
        assert not switch.checked
        assert detail(window) == "Комп’ютер засинає як зазвичай", detail(window)
        assert not window.all("push button", "Відкрити «Дозволи»")
        buttons = [b.name for b in window.all("push button")]
        assert buttons == [SESSION, "Налаштування…"], buttons  # no button in this notice


def low_battery_notice_and_footer():
    with Desktop(settings={"session.closedLid": False, "battery.stopBelow": 15},
                 laptop={"battery": 12, "on_battery": True}) as d:
        window = d.launch().window("Tavlin")
        window.has_text("12%")
        window.has_text("Від батареї")
        d.click(window.find("check box", SESSION))
        window.has_text("Заряд 15% або менше")
        window.find("push button", "Налаштування батареї")

        for laptop, texts in (
                ({"battery": 13, "on_battery": True, "lid_closed": True}, ["13%", "Від батареї", "Кришку закрито"]),
                ({"battery": 88, "on_battery": False, "charging": True}, ["88%", "Заряджається"]),
                ({"battery": 88, "on_battery": False}, ["88%", "Від мережі"]),
                ({"battery": None}, ["Живлення від мережі"])):
            d.set_laptop(**laptop)
            for text in texts:
                window.has_text(text, timeout=15)
        assert "Кришку закрито" not in window.texts()


def frame_is_kept_across_a_restart():
    with Desktop(settings={"session.closedLid": False}) as d:
        program = d.launch()
        window = program.window("Tavlin")
        first = wait(lambda: window.extents() if window.extents()[3] > 100 else None, what="a laid-out window")
        assert abs(first[0] + first[2] / 2 - 640) <= 1, first  # centred on the 1280-wide screen
        ids = subprocess.run(["xdotool", "search", "--pid", str(program.process.pid), "--name", "^Tavlin$"],
                             env=d.env, capture_output=True, text=True).stdout.split()
        for window_id in ids:  # the toolkit's own hidden windows do not mind
            subprocess.run(["xdotool", "windowmove", window_id, "100", "120"], env=d.env, check=True)
        wait(lambda: window.extents()[:2] == (100, 120), what="the moved window, not %r" % (window.extents(),))
        wait(lambda: (d.setting("TavlinMainWindow") or "").startswith("100 120 440 "), what="the saved frame")
        assert program.quit() == 0

        window = d.launch().window("Tavlin")
        wait(lambda: window.extents()[:3] == (100, 120, 440), what="the saved place, not %r" % (window.extents(),))


def the_notice_names_who_else_keeps_the_computer_awake():
    # Sleep masked at runtime by someone else than Tavlin's own daemon.
    with Desktop(language="uk", laptop={"battery": 80, "sleep_masked": True}) as d:
        window = d.launch().window("Tavlin")
        window.has_text("Сон вимкнено поза Tavlin")
        window.has_text("Його вимкнула інша програма або команда «systemctl mask». Комп’ютер не засне, доки сон не "
                        "повернуть. Сну заважають: інша програма (маска в /run).")
        shot = os.environ.get("TAVLIN_UI_SHOTS")
        if shot:
            d.screenshot(os.path.join(shot, "main-window-others.png"), window)


if __name__ == "__main__":
    raise SystemExit(tavlin_ui.main({f.__name__: f for f in (
        session_tile_options_and_length,
        notice_grows_and_shrinks_the_window_from_a_fixed_top,
        a_start_that_fails_leaves_the_switch_off,
        low_battery_notice_and_footer,
        frame_is_kept_across_a_restart,
        the_notice_names_who_else_keeps_the_computer_awake,
    )}))
