#!/usr/bin/env python3
"""The main window as a user meets it: read through the accessibility tree, clicked there."""

import tavlin_ui
from tavlin_ui import Desktop

SESSION = "Не давати Mac заснути"


def switch_and_length_follow_the_engine():
    with Desktop(language="uk", settings={"session.closedLid": False}) as d:
        window = d.launch().window("Tavlin")
        window.has_text("Mac засинає як зазвичай")
        switch = window.find("check box", SESSION)
        assert not switch.checked
        d.toggle(switch)
        window.has_text_starting("Увімкнено о ")
        d.toggle(switch)
        window.has_text("Mac засинає як зазвичай")

        d.choose(window.find("combo box", "Тривалість"), "1 година")
        window.has_text("Потім Mac знову зможе заснути")
        tavlin_ui.wait(lambda: d.setting("session.length") == "3600",
                       what="the length in the settings file")


if __name__ == "__main__":
    raise SystemExit(tavlin_ui.main({"switch_and_length_follow_the_engine": switch_and_length_follow_the_engine}))
