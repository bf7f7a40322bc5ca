#!/usr/bin/env python3
"""The settings window as a user meets it: every pane read through the accessibility tree, its
pickers opened, its switches clicked, and the settings file looked at afterwards."""

import os
import subprocess

import tavlin_ui
from tavlin_ui import Desktop, wait

TABS = {
    "uk": ["Загальні", "Сеанс", "Батарея", "Дозволи", "Про програму"],
    "en": ["General", "Session", "Battery", "Permissions", "About"],
}
SHOTS = os.environ.get("TAVLIN_UI_SHOTS")  # a folder: screenshots of every pane go there


def open_settings(d, *arguments):
    """A relaunch after a language change lands on the settings window's General tab."""
    program = d.launch("--language-relaunch", *arguments)
    return program, program.window(TABS[d.language][0])


def switch_tab(d, program, window, index):
    d.click(window.find("page tab", TABS[d.language][index]))
    return program.window(TABS[d.language][index])


def focus(d, window):
    """A click into the window's top left margin, where nothing reacts, gives it the keyboard."""
    x, y, w, h = window.extents()
    subprocess.run(["xdotool", "mousemove", str(x + 4), str(y + 4), "click", "1"], check=True, env=d.env)


def key(d, keys):
    subprocess.run(["xdotool", "key", keys], check=True, env=d.env)


def settle_height(window):
    """The window's extents once its height stopped changing (tab switches animate)."""
    last = [None]

    def steady():
        now = window.extents()
        same = now == last[0]
        last[0] = now
        return now if same else None
    return wait(steady, what="the window's height to settle")


def comes_up_still(d, window):
    """Two looks 50 ms apart right after the window came up: the same size, the same picture."""
    first = window.extents()
    a = d.screenshot(os.path.join(d.home, "a.png"))
    subprocess.run(["sleep", "0.05"])
    b = d.screenshot(os.path.join(d.home, "b.png"))
    assert window.extents() == first, (first, window.extents())
    same = subprocess.run(["compare", "-metric", "AE", a, b, os.path.join(d.home, "diff.png")],
                          capture_output=True, text=True)
    assert same.stderr.strip() == "0", "the window changed after it came up: %s" % same.stderr
    return first


def general_pane(d, program, window):
    assert window.texts()[:2] == [
        "Мова інтерфейсу",
        "За замовчуванням Tavlin показує першу мову зі списку вашої стільниці, на яку його перекладено."], window.texts()
    for text in ("Запуск", "Вигляд", "Сповіщення", "Показувати значок на панелі задач",
                 "Лише для сеансу з обмеженою тривалістю.", "Повідомляти, скільки комп’ютер працював із закритою кришкою"):
        window.has_text(text)
    language = window.find("combo box", "Мова інтерфейсу")
    assert d.items(language) == ["Як у системі", None, "Українська", "English"], d.items(language)
    assert d.shown(language) == "Як у системі"
    window.absent("push button", "Перезапустити")

    d.choose(language, "English")
    window.find("push button", "Перезапустити")
    window.has_text("Мова зміниться після перезапуску Tavlin.")
    wait(lambda: d.setting("AppleLanguages") == "en", what="the language override in the settings file")
    d.choose(language, "Як у системі")
    window.absent("push button", "Перезапустити")
    wait(lambda: d.setting("AppleLanguages") is None, what="the override removed")

    start = window.find("check box", "Вмикати сеанс одразу після запуску")
    d.toggle(start)
    wait(lambda: d.setting("launch.startSession") == "true", what="launch.startSession written")
    d.toggle(window.find("check box", "Повідомляти, скільки комп’ютер працював із закритою кришкою"))
    wait(lambda: d.setting("notifications.lidReport") == "true", what="notifications.lidReport written")
    # No notification server answers a copy run from the build tree: no warning row either.
    window.absent("push button", "Дозволити")


def session_pane(d, program, window):
    for text in ("Працювати із закритою кришкою", "Не гасити екран, поки кришка відкрита",
                 "Коли час мине, Tavlin поверне звичайний сон.", "Завершувати сеанс", "Коли кришку знову відкрили",
                 "Для тих, хто хоче працювати із закритою кришкою лише від мережі."):
        window.has_text(text)
    length = window.find("combo box", "Тривалість")
    assert d.items(length) == ["Без обмеження", None, "15 хвилин", "30 хвилин", "1 година", "2 години",
                               "3 години", "4 години", "6 годин", "8 годин", "12 годин"], d.items(length)
    d.choose(length, "2 години")
    wait(lambda: d.setting("session.length") == "7200", what="session.length written")
    d.toggle(window.find("check box", "Коли комп’ютер переходить на живлення від батареї"))
    wait(lambda: d.setting("session.stopOnBattery") == "true", what="session.stopOnBattery written")


def battery_pane(d, program, window):
    stop = window.find("combo box", "Завершувати сеанс, коли заряд знизиться до")
    assert d.items(stop) == ["Ніколи", None, "5%", "10%", "15%", "20%", "25%", "30%", "40%", "50%"], d.items(stop)
    assert d.shown(stop) == "10%"
    display = window.find("combo box", "Дозволяти екрану гаснути, коли заряд знизиться до")
    assert d.items(display) == ["Ніколи", None, "10%", "20%", "30%", "40%", "50%"], d.items(display)
    assert d.shown(display) == "Ніколи"
    d.choose(stop, "Ніколи")
    wait(lambda: d.setting("battery.stopBelow") == "0", what="battery.stopBelow written")
    for text in ("Від батареї", "Перегрів", "Зараз", "Заряд", "80%", "Від мережі", "Температура", "Звичайна"):
        window.has_text(text)
    # The reading follows the engine's own tick.
    d.set_laptop(battery=41, on_battery=True)
    window.has_text("41%")
    window.has_text("Від батареї")


def permissions_pane(d, program, window):
    for text in ("Тут зібрано все, що Tavlin просить у системи. Кожен дозвіл можна змінити будь-коли.",
                 "Служба Tavlin", "Відкриття під час входу", "Сповіщення", "Якщо сон лишився вимкненим",
                 "Системний сон зараз увімкнено"):
        window.has_text(text)
    # A copy run from the build tree can register no service and has no notification centre.
    window.has_text("Недоступно: встановіть Tavlin із пакета")
    window.absent("push button", "Увімкнути…")
    window.absent("label", "Служба Tavlin 1.x")
    # The old service's files appear and go: the pane reads them again every 2 seconds.
    legacy = os.path.join(d.root, "usr/local/libexec/app.tavlin.power")
    os.makedirs(os.path.dirname(legacy))
    open(legacy, "w").close()
    window.find("label", "Служба Tavlin 1.x")
    window.has_text("Треба видалити")
    assert window.find("push button", "Видалити…").enabled
    os.unlink(legacy)
    window.absent("label", "Служба Tavlin 1.x")
    login = window.find("push button", "Увімкнути")
    window.has_text("Вимкнено")
    d.click(login)
    window.find("push button", "Вимкнути")
    window.has_text("Увімкнено")
    assert os.path.exists(os.path.join(d.env["XDG_CONFIG_HOME"], "autostart", "app.tavlin.desktop"))
    d.click(window.find("push button", "Вимкнути"))
    window.find("push button", "Увімкнути")


def about_pane(d, program, window):
    for text in ("Tavlin", "Версія 2.0.0 (1)", "Дає ноутбуку працювати із закритою кришкою, навіть від батареї.",
                 "Автор", "Розробники Tavlin", "Сайт"):
        window.has_text(text)
    window.absent("label", "Оновлення")  # no feed was built in
    reset = window.find("push button", "Скинути налаштування…")
    d.click(reset)
    d.click(window.find("push button", "Скасувати"))
    window.absent("push button", "Скасувати")
    assert d.setting("session.length") == "7200", "Скасувати changes nothing"
    d.click(reset)
    d.click(window.find("push button", "Скинути"))
    wait(lambda: d.setting("session.length") is None, what="the settings removed by the reset")
    assert d.setting("battery.stopBelow") is None


def every_pane_in_ukrainian():
    with Desktop(language="uk", settings={"session.closedLid": False}) as d:
        program, window = open_settings(d)
        x, y, width, height = comes_up_still(d, window)
        assert width == 620 and height < 1024, (x, y, width, height)
        heights = {}
        for index, check in enumerate([general_pane, session_pane, battery_pane, permissions_pane, about_pane]):
            if index:
                window = switch_tab(d, program, window, index)
            heights[index] = settle_height(window)
            check(d, program, window)

        # Each pane sets the window's height; the top edge stays where it is.
        tops = set(h[1] for h in heights.values())
        assert len(tops) == 1, heights
        assert heights[3][3] > heights[1][3], heights  # Permissions is taller than Session

        # The reset shows at once in the open panes.
        window = switch_tab(d, program, window, 1)
        wait(lambda: d.shown(window.find("combo box", "Тривалість")) == "Без обмеження", what="the reset length")
        assert not window.find("check box", "Коли комп’ютер переходить на живлення від батареї").checked
        program.quit()

        # A value changed in a pane is shown again after reopening: Ctrl+, from the main window
        # opens the settings window; the panel's battery notice opens it on Battery; Ctrl+, after
        # closing it brings it back on the tab it showed last.
        d.write_settings({"session.length": 3600, "battery.displayBelow": 30, "battery.stopBelow": 50})
        program = d.launch()
        main = program.window("Tavlin")
        focus(d, main)
        key(d, "ctrl+comma")
        window = program.window("Загальні")
        window = switch_tab(d, program, window, 1)
        wait(lambda: d.shown(window.find("combo box", "Тривалість")) == "1 година", what="the stored length")
        key(d, "ctrl+w")
        wait(lambda: not program.all("frame", "Сеанс"), what="the window closed")

        d.click(main.find("check box", "Не давати комп’ютеру заснути"))  # on battery at 41%: refused
        d.click(main.find("push button", "Налаштування батареї"))
        window = program.window("Батарея")
        assert d.shown(window.find("combo box", "Дозволяти екрану гаснути, коли заряд знизиться до")) == "30%"
        assert d.shown(window.find("combo box", "Завершувати сеанс, коли заряд знизиться до")) == "50%"
        key(d, "ctrl+w")
        wait(lambda: not program.all("frame", "Батарея"), what="the window closed")
        focus(d, main)
        key(d, "ctrl+comma")
        program.window("Батарея")
        program.quit()


def texts_and_screenshots(dark):
    """Each pane in both languages, light or dark (the desktop's choice holds for one run)."""
    with Desktop(language="en", dark=dark) as d:
        for language in ("en", "uk"):
            d.language = language
            program, window = open_settings(d)
            if language == "en":
                window.has_text("Interface language")
                items = d.items(window.find("combo box", "Interface language"))
                assert items == ["As in the system", None, "English", "Українська"], items
            for index in range(5):
                if index:
                    window = switch_tab(d, program, window, index)
                settle_height(window)
                if language == "en":
                    expected = ["Appearance", "Duration", "End the session when the charge falls to",
                                "Tavlin service", "Version 2.0.0 (1)"][index]
                    window.has_text(expected)
                if SHOTS:
                    d.screenshot(os.path.join(SHOTS, "%d-%s-%s-%s.png" % (
                        index, TABS["en"][index].lower(), language, "dark" if dark else "light")), window)
            program.quit()


def scrolled_into_sight(d, window, role, name):
    """Turns the mouse wheel over the pane until the control lies wholly inside the window,
    and returns it; fails if it never gets there."""
    x, y, w, h = window.extents()

    def inside():
        found = [n for n in window.all(role, name, showing=False)]
        if len(found) != 1:
            return None
        cx, cy, cw, ch = found[0].extents()
        if cy >= y and cy + ch <= y + h and cx >= x and cx + cw <= x + w:
            return found[0]
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "5"], check=True, env=d.env)
        return None
    return wait(inside, what="%s %r scrolled into the window" % (role, name))


def fits_a_small_screen_and_opens_at_its_final_height():
    # A screen lower than the General and Permissions panes.
    with Desktop(language="uk", screen="1024x480") as d:
        program = d.launch("--language-relaunch")
        window = program.window("Загальні", timeout=30)
        first = comes_up_still(d, window)
        x, y, width, height = first
        assert (width, height, y) == (620, 480, 0), first  # the screen's whole height, no more

        # General is taller than the screen: it scrolls, and its last row can be reached and used.
        last = "Повідомляти, скільки комп’ютер працював із закритою кришкою"
        below = window.all("check box", last, showing=False)
        assert len(below) == 1 and below[0].extents()[1] + below[0].extents()[3] > y + height, below
        d.toggle(scrolled_into_sight(d, window, "check box", last))
        wait(lambda: d.setting("notifications.lidReport") == "true", what="notifications.lidReport written")

        window = switch_tab(d, program, window, 1)
        session = settle_height(window)
        assert session[3] < 480 and session[1] == 0, session  # shorter, the top edge where it was
        window = switch_tab(d, program, window, 3)
        assert settle_height(window) == first
        restore = scrolled_into_sight(d, window, "push button", "Повернути сон…")
        assert restore.enabled
        # The keyboard reaches it too: back at the top, Tab goes from control to control down to
        # it, and the pane scrolls each into sight.
        def at_top():
            subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "4"],
                           check=True, env=d.env)
            return restore.extents()[1] + restore.extents()[3] > y + height
        wait(at_top, what="the pane scrolled back to its top")
        d.click(window.find("page tab", "Дозволи"))
        def tabbed_to():
            if "focused" in restore.states():
                return True
            key(d, "Tab")
            return False
        wait(tabbed_to, what="the restore button focused")
        wait(lambda: restore.extents()[1] + restore.extents()[3] <= y + height, what="the focused button in sight")
        program.quit()


if __name__ == "__main__":
    raise SystemExit(tavlin_ui.main({
        "every_pane_in_ukrainian": every_pane_in_ukrainian,
        "both_languages_light": lambda: texts_and_screenshots(False),
        "both_languages_dark": lambda: texts_and_screenshots(True),
        "fits_a_small_screen_and_opens_at_its_final_height": fits_a_small_screen_and_opens_at_its_final_height,
    }))
