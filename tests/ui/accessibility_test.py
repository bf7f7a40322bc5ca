#!/usr/bin/env python3
"""What a screen reader and a keyboard user meet: the default action of every push button,
names and descriptions that say what a control acts on, the site link, the settings window's
keys, the reset question's default button, and the desktop's notification settings."""

import os
import signal

import tavlin_ui
from tavlin_ui import Desktop, wait

SESSION = "Не давати комп’ютеру заснути"
TABS = ["Загальні", "Сеанс", "Батарея", "Дозволи", "Про програму"]


def open_settings(d, **launch):
    """A relaunch after a language change lands on the settings window's General tab."""
    program = d.launch("--language-relaunch", **launch)
    return program, program.window(TABS[0])


def switch_tab(d, program, window, index):
    d.click(window.find("page tab", TABS[index]))
    return program.window(TABS[index])


def give_keyboard(d, window):
    """A click into the window's top left margin, where nothing reacts, gives it the keyboard."""
    x, y, w, h = d.pixels(window)
    d.click_at(x + 4, y + 4)
    wait(lambda: "active" in window.states(), what="%r to have the keyboard" % window)


def focused(window):
    """What has the keyboard: (role, name, extents) of the focused object, or None."""
    node = next((n for n in window.all() if n.focused and n.role not in ("frame", "tool bar", "page tab list")), None)
    return (node.role, node.name, node.extents()) if node else None


def tab_to(d, window, node, presses=40):
    """Presses Tab until `node` has the keyboard, waiting after each press for the focus to move."""
    for _ in range(presses):
        if node.focused:
            return
        before = focused(window)
        d.key("Tab")
        wait(lambda: focused(window) != before, what="Tab to move the focus from %r" % (before,))
    raise tavlin_ui.Failure("%r not reached by Tab" % node)


def every_push_button_is_named(window):
    # Hidden ones too: a screen reader's review of the whole tree meets them.
    unnamed = [b for b in window.all("push button", showing=False) if not b.name]
    assert not unnamed, "push buttons without a name: %r (of %r)" % (
        [b.extents() if b.showing else None for b in unnamed], window.all("push button", showing=False))


def main_window_buttons_press_and_are_named():
    with Desktop(settings={"session.closedLid": False}) as d:
        program = d.launch()
        window = program.window("Tavlin")
        switch = window.find("check box", SESSION)
        every_push_button_is_named(window)

        # The session tile's default action is a click on it.
        d.act(window.find("push button", SESSION), "Press")
        wait(lambda: switch.checked, what="the tile's Press to start a session")
        d.act(window.find("push button", SESSION), "Press")
        wait(lambda: not switch.checked, what="the tile's Press to stop it")

        # "Налаштування…" opens the settings window.
        d.act(window.find("push button", "Налаштування…"), "Press")
        program.window(TABS[0])
        program.quit()


def settings_window_keys_links_and_descriptions():
    with Desktop(settings={"session.closedLid": False, "session.length": 7200}) as d:
        opened = d.stand_in("xdg-open")  # where the desktop would open the site
        program, window = open_settings(d)
        every_push_button_is_named(window)

        # Pickers are described by their row's caption.
        language = window.find("combo box", "Мова інтерфейсу")
        assert language.description == ("За замовчуванням Tavlin показує першу мову зі списку вашої стільниці, "
                                        "на яку його перекладено."), language.description

        # Ctrl+Tab and Ctrl+Shift+Tab go round the tabs.
        give_keyboard(d, window)
        d.key("ctrl+Tab")
        window = program.window(TABS[1])
        length = window.find("combo box", "Тривалість")
        assert length.description == "Коли час мине, Tavlin поверне звичайний сон.", length.description
        d.key("ctrl+Tab")
        window = program.window(TABS[2])
        stop = window.find("combo box", "Завершувати сеанс, коли заряд знизиться до")
        assert stop.description.startswith("Тоді Tavlin поверне звичайний сон"), stop.description
        d.key("ctrl+shift+Tab")
        program.window(TABS[1])
        d.key("ctrl+shift+Tab")
        program.window(TABS[0])
        d.key("ctrl+shift+Tab")
        window = program.window(TABS[4])
        d.key("ctrl+Tab")
        window = program.window(TABS[0])
        assert not window.all("link"), "no link on the General pane: %r" % [
            (n.name, n.extents()) for n in window.all("link")]

        # The Permissions buttons say which row they act on.
        window = switch_tab(d, program, window, 3)
        login = window.find("push button", "Увімкнути")
        assert login.description == "Відкриття під час входу", login.description
        legacy = os.path.join(d.root, "usr/local/libexec/app.tavlin.power")
        os.makedirs(os.path.dirname(legacy))
        open(legacy, "w").close()
        remove = window.find("push button", "Видалити…")
        assert remove.description == "Служба Tavlin 1.x", remove.description
        os.unlink(legacy)
        every_push_button_is_named(window)

        # About: the site row reads as words, and its link is one on screen, reached by Tab and
        # opened by Return and by a screen reader's action.
        window = switch_tab(d, program, window, 4)
        window.has_text("Сайт")
        raw = [t for t in window.texts() if "<" in t]
        assert not raw, raw
        site = window.find("link", "tavlin.app")
        wx, wy, ww, wh = window.extents()
        x, y, w, h = site.extents()
        assert wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh and w > 0, (site.extents(), window.extents())
        give_keyboard(d, window)
        tab_to(d, window, site)
        d.key("Return")
        wait(lambda: os.path.exists(opened), what="the site opened by Return")
        assert open(opened).read() == "https://tavlin.app/\n", open(opened).read()
        os.unlink(opened)
        d.act(site, "Press")
        wait(lambda: os.path.exists(opened), what="the site opened by the link's action")

        # The reset question: its default button is the safe one; Escape closes only it.
        reset = window.find("push button", "Скинути налаштування…")
        assert reset.description.startswith("Параметри сеансу, батареї"), reset.description
        d.act(reset, "Press")
        cancel = window.find("push button", "Скасувати")
        assert "is default" in cancel.states() and cancel.focused, cancel.states()
        d.key("Return")
        window.absent("push button", "Скасувати")
        assert d.setting("session.length") == "7200", "Return chose the safe button"
        d.act(reset, "Press")
        window.find("push button", "Скасувати")
        d.key("Escape")
        window.absent("push button", "Скасувати")
        program.window(TABS[4])
        assert d.setting("session.length") == "7200"

        # Escape closes the settings window.
        give_keyboard(d, window)
        d.key("Escape")
        wait(lambda: not program.all("frame", TABS[4]), what="the window closed by Escape")
        program.quit()


def relaunch_button_presses():
    with Desktop(settings={"session.closedLid": False}) as d:
        program, window = open_settings(d)
        d.choose(window.find("combo box", "Мова інтерфейсу"), "English")
        d.act(window.find("push button", "Перезапустити"), "Press")
        wait(lambda: program.process.poll() is not None, what="the program to quit for its relaunch")
        # The new copy runs in English; it is no child of ours, so it is ended here.
        again = wait(lambda: next((app for app in tavlin_ui.pyatspi.Registry.getDesktop(0)
                                   if app is not None and app.get_process_id() != program.process.pid
                                   and any(w is not None and w.name == "General" for w in app)), None),
                     what="the relaunched copy's General tab")
        os.kill(again.get_process_id(), signal.SIGTERM)


def notification_settings_follow_the_desktop():
    with Desktop(notifications=True) as d:
        copy = d.installed_copy()  # only an installed copy talks to the notification server
        ran = d.stand_in("gnome-control-center")
        d.stand_in("systemsettings")
        for desktop in ("Budgie:X-Unknown", ""):
            program, window = open_settings(d, executable=copy, extra_env={"XDG_CURRENT_DESKTOP": desktop})
            window = switch_tab(d, program, window, 3)
            window.has_text("Дозволено")
            window.absent("push button", "Відкрити параметри")
            program.quit()

        program, window = open_settings(d, executable=copy, extra_env={"XDG_CURRENT_DESKTOP": "ubuntu:gnome"})
        window = switch_tab(d, program, window, 3)
        window.has_text("Дозволено")
        settings = window.find("push button", "Відкрити параметри")
        assert settings.description == "Сповіщення", settings.description
        d.act(settings, "Press")
        wait(lambda: os.path.exists(ran), what="gnome-control-center started")
        assert open(ran).read() == "notifications\n", open(ran).read()
        program.quit()


if __name__ == "__main__":
    raise SystemExit(tavlin_ui.main({f.__name__: f for f in (
        main_window_buttons_press_and_are_named,
        settings_window_keys_links_and_descriptions,
        relaunch_button_presses,
        notification_settings_follow_the_desktop,
    )}))
