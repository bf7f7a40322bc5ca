#!/usr/bin/env python3
"""The main window as a user meets it: read through the accessibility tree, clicked there."""

import os

import tavlin_ui
from tavlin_ui import Desktop

SESSION = "Не давати комп’ютеру заснути"


def switch_and_length_follow_the_engine():
    with Desktop(language="uk", settings={"session.closedLid": False}) as d:
        window = d.launch().window("Tavlin")
        window.has_text("Комп’ютер засинає як зазвичай")
        switch = window.find("check box", SESSION)
        assert not switch.checked
        d.toggle(switch)
        window.has_text_starting("Увімкнено о ")
        d.toggle(switch)
        window.has_text("Комп’ютер засинає як зазвичай")

        d.choose(window.find("combo box", "Тривалість"), "1 година")
        window.has_text("Потім комп’ютер знову зможе заснути")
        tavlin_ui.wait(lambda: d.setting("session.length") == "3600",
                       what="the length in the settings file")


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
    raise SystemExit(tavlin_ui.main({"switch_and_length_follow_the_engine": switch_and_length_follow_the_engine,
                                     "the_notice_names_who_else_keeps_the_computer_awake":
                                         the_notice_names_who_else_keeps_the_computer_awake}))
