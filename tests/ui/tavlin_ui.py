"""Drives the real tavlin executable the way a user and a screen reader do.

One Desktop is a private world for one program run: an Xvfb display, a private session bus with
the accessibility bus behind it, a second private bus standing for the system bus, the session's
inhibitor stand-ins, and a temporary home (settings, XDG directories). Controls are found in the
accessibility tree by role and accessible name, as Orca finds them.

    with Desktop(language="uk", settings={"session/length": 3600}) as d:
        window = d.launch().window("Tavlin")
        d.toggle(window.find("check box", "Не давати комп’ютеру заснути"))
        d.wait(lambda: "Залишилось" in window.texts()[1])

Only the standard library and python3-pyatspi; pyatspi is imported once the buses exist, because
it finds the accessibility bus through the session bus at import time.
"""

import configparser
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from wcag import contrast, luminance  # noqa: F401 (tests take them from here)

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_INS = os.path.join(HERE, "..", "dbus", "inhibit_service.py")
PORTAL = os.path.join(HERE, "portal_service.py")
PYTHON = "/usr/bin/python3"  # the Debian interpreter, which has pyatspi and dbus
DEFAULT_TIMEOUT = 10.0  # how long a condition may take to come true on a loaded 2-core machine

pyatspi = None


class Failure(AssertionError):
    pass


def wait(condition, timeout=DEFAULT_TIMEOUT, what=None):
    """Polls until condition() is truthy and returns its value; fails with `what` on time-out."""
    end = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = condition()
        except Exception as error:  # the tree changes under our feet while the program works
            last = None
            detail = error
        else:
            detail = None
        if last:
            return last
        if time.monotonic() > end:
            raise Failure("timed out waiting for %s%s" % (what or "a condition", " (%s)" % detail if detail else ""))
        time.sleep(0.05)


def fixture_laptop(root, battery=None, on_battery=False, charging=False, lid_closed=None, sleep_masked=False):
    """Writes a fixture tree for the program's power readings below `root`: a battery at
    `battery` per cent (none: a desktop), an adapter, the lid switch, and sleep.target masked
    at runtime when `sleep_masked`. Calling it again rewrites the values."""
    supply = os.path.join(root, "sys/class/power_supply")
    shutil.rmtree(supply, ignore_errors=True)
    os.makedirs(supply)
    if battery is not None:
        bat = os.path.join(supply, "BAT0")
        os.makedirs(bat)
        for name, value in (("type", "Battery"), ("scope", "System"), ("present", "1"),
                            ("energy_now", str(battery * 1000)), ("energy_full", "100000"),
                            ("status", "Charging" if charging else ("Discharging" if on_battery else "Not charging"))):
            with open(os.path.join(bat, name), "w") as f:
                f.write(value + "\n")
    ac = os.path.join(supply, "AC")
    os.makedirs(ac)
    for name, value in (("type", "Mains"), ("online", "0" if on_battery else "1")):
        with open(os.path.join(ac, name), "w") as f:
            f.write(value + "\n")
    lid = os.path.join(root, "proc/acpi/button/lid/LID0")
    if lid_closed is None:
        shutil.rmtree(os.path.join(root, "proc/acpi/button/lid"), ignore_errors=True)
    else:
        os.makedirs(lid, exist_ok=True)
        with open(os.path.join(lid, "state"), "w") as f:
            f.write("state:      %s\n" % ("closed" if lid_closed else "open"))
    run = os.path.join(root, "run/systemd/system")
    os.makedirs(run, exist_ok=True)
    target = os.path.join(run, "sleep.target")
    if os.path.lexists(target):
        os.unlink(target)
    if sleep_masked:
        os.symlink("/dev/null", target)


class Node:
    """One accessible object, with the lookups a test needs."""

    def __init__(self, accessible):
        self.acc = accessible

    @property
    def role(self):
        return self.acc.getRoleName()

    @property
    def name(self):
        return self.acc.name or ""

    @property
    def description(self):
        return self.acc.description or ""

    def text(self):
        """What the object says: its text, else its accessible name (Qt Quick labels carry
        their text as the name)."""
        try:
            t = self.acc.queryText()
            text = t.getText(0, t.characterCount)
        except NotImplementedError:
            text = ""
        return text or self.name

    def states(self):
        return set(pyatspi.stateToString(s) for s in self.acc.getState().getStates())

    @property
    def showing(self):
        return "showing" in self.states()

    @property
    def enabled(self):
        return "enabled" in self.states()

    @property
    def checked(self):
        return "checked" in self.states()

    @property
    def focused(self):
        return "focused" in self.states()

    def extents(self):
        """(x, y, width, height) on the screen."""
        e = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def walk(self):
        """Every object below this one, depth first, in reading order."""
        stack = [self.acc]
        while stack:
            acc = stack.pop()
            yield Node(acc)
            try:
                children = [acc.getChildAtIndex(i) for i in range(acc.childCount)]
            except Exception:
                children = []
            stack.extend(c for c in reversed(children) if c is not None)

    def all(self, role=None, name=None, showing=True):
        found = []
        for node in self.walk():
            if node.acc is self.acc:
                continue
            if role is not None and node.role != role:
                continue
            if name is not None and node.name != name:
                continue
            if showing and not node.showing:
                continue
            found.append(node)
        return found

    def find(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        """The one showing object with this role and name; waits for it to appear."""
        return wait(lambda: _one(self.all(role, name)), timeout, "%s %r" % (role, name))

    def absent(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        """Waits until no showing object has this role and name."""
        wait(lambda: not self.all(role, name), timeout, "no %s %r" % (role, name))

    def texts(self):
        """The showing labels' texts in reading order, as a screen reader reads them."""
        return [n.text() for n in self.all("label")]

    def has_text(self, text, timeout=DEFAULT_TIMEOUT):
        return wait(lambda: text in self.texts(), timeout, "the text %r in %r" % (text, self.texts()))

    def has_text_starting(self, prefix, timeout=DEFAULT_TIMEOUT):
        return wait(lambda: next((t for t in self.texts() if t.startswith(prefix)), None), timeout,
                    "a text starting %r in %r" % (prefix, self.texts()))

    def __repr__(self):
        return "<%s %r>" % (self.role, self.name)


def _one(nodes):
    if len(nodes) > 1:
        raise Failure("more than one of %r" % nodes)
    return nodes[0] if nodes else None


class Program(Node):
    """The running tavlin: its accessible application and its process."""

    def __init__(self, desktop, process):
        self.desktop = desktop
        self.process = process
        Node.__init__(self, wait(self._application, 30, "tavlin on the accessibility bus"))

    def _application(self):
        if self.process.poll() is not None:
            raise Failure("tavlin exited with %s (the display's server %s)" % (
                self.process.returncode, "runs" if self.desktop.xvfb.poll() is None else "is gone"))
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self, name, timeout=DEFAULT_TIMEOUT):
        """A showing top-level window by its title."""
        return wait(lambda: _one([Node(w) for w in self.acc if w is not None and w.name == name
                                  and "showing" in Node(w).states()]), timeout, "the window %r" % name)

    def quit(self, timeout=DEFAULT_TIMEOUT):
        """Asks the program to quit the way a logout does, and waits for it."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                raise Failure("tavlin did not quit")
        return self.process.returncode


class Desktop:
    def __init__(self, language="uk", settings=None, laptop=None, executable=None, dark=False, scale=1,
                 inhibitors=True, screen=None, notifications=False):
        self.executable = executable or os.environ.get("TAVLIN_EXECUTABLE")
        if not self.executable:
            raise Failure("TAVLIN_EXECUTABLE is not set")
        self.language = language
        self.settings = settings or {}
        self.laptop = laptop if laptop is not None else {"battery": 80}
        self.dark = dark
        self.scale = scale
        self.screen = screen
        self.inhibitors = inhibitors
        self.notifications = notifications
        self.processes = []
        self.programs = []

    # --- the world ----------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self._stop()
            raise
        return self

    def __exit__(self, *exc):
        self._stop()
        return False

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def _bus(self):
        process = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return process.stdout.readline().strip()

    def _display(self):
        """Starts Xvfb on a free display and returns its name once a client can connect. The
        number is drawn from a high range: the low ones are crowded on a shared machine, where
        their lock files do not always survive other tests."""
        for _ in range(10):
            name = ":%d" % random.randint(200, 999)
            screen = self.screen or "%dx%d" % (1280 * self.scale, 1024 * self.scale)
            # -noreset: a server that resets when its last client leaves refuses the next one for
            # a moment, and a program started then fails to open its display.
            xvfb = self._spawn(["Xvfb", name, "-screen", "0", screen + "x24", "-nolisten", "tcp", "-noreset",
                                "-dpi", str(96 * self.scale)], stderr=subprocess.DEVNULL)
            env = dict(self.env, DISPLAY=name)
            end = time.monotonic() + DEFAULT_TIMEOUT
            while xvfb.poll() is None and time.monotonic() < end:
                if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0:
                    self.xvfb = xvfb
                    return name
                time.sleep(0.05)
            if xvfb.poll() is None:
                xvfb.kill()
            xvfb.wait()
        raise Failure("Xvfb did not start")

    def _start(self):
        self.home = tempfile.mkdtemp(prefix="tavlin-ui-")
        self.root = os.path.join(self.home, "root")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "XDG_", "QT_", "DISPLAY", "WAYLAND"))}
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local/state"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "0",
        })
        for d in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"):
            os.makedirs(env[d], mode=0o700)
        # Stand-ins for the desktop's programs (stand_in) come first on the program's PATH.
        self.bin = os.path.join(self.home, "bin")
        os.makedirs(self.bin)
        env["PATH"] = self.bin + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        self.env = env

        env["DISPLAY"] = self._display()
        env["DBUS_SESSION_BUS_ADDRESS"] = self._bus()
        env["DBUS_SYSTEM_BUS_ADDRESS"] = self._bus()
        services = [[PYTHON, PORTAL, "dark" if self.dark else "light", "no-animations"]]
        if self.inhibitors:  # without them no lock can be taken and a start fails
            services.append([PYTHON, STAND_INS])
        for service in services:
            started = self._spawn(service, stdout=subprocess.PIPE, text=True)
            if started.stdout.readline().strip() != "ready":
                raise Failure("%s did not start" % os.path.basename(service[1]))
        if self.notifications:  # a notification server, which only an installed copy uses
            self._spawn([PYTHON, "-m", "dbusmock", "--template", "notification_daemon"],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        fixture_laptop(self.root, **self.laptop)
        self.write_settings(self.settings)

        # pyatspi reads these when it is imported and when it connects.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME"):
            os.environ[key] = env[key]
        global pyatspi
        if pyatspi is None:
            import pyatspi as imported
            pyatspi = imported
            # A call into the program gets a reply within 0.8 s by default, which a loaded 2-core
            # machine (or the sanitizer build) misses; a slow reply is no fault of the program.
            pyatspi.setTimeout(int(DEFAULT_TIMEOUT * 1000), 60000)

    def _stop(self):
        for program in self.programs:
            if program.process.poll() is None:
                program.process.kill()
                program.process.wait()
            with open(program.log) as f:  # what the program said, sanitizer reports included
                sys.stderr.write(f.read())
        for program in self.programs:
            if program.process.poll() is None:
                program.process.kill()
                program.process.wait()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if getattr(self, "home", None):
            shutil.rmtree(self.home, ignore_errors=True)

    @property
    def settings_file(self):
        return os.path.join(self.env["XDG_CONFIG_HOME"], "tavlin", "tavlin.conf")

    def write_settings(self, values):
        """Writes settings as "section/key": value into the settings file before a launch."""
        parser = self.read_settings()
        for path, value in values.items():
            section, _, key = path.rpartition("/")
            section = section or "General"
            if not parser.has_section(section):
                parser.add_section(section)
            parser.set(section, key, "true" if value is True else "false" if value is False else str(value))
        os.makedirs(os.path.dirname(self.settings_file), exist_ok=True)
        with open(self.settings_file, "w") as f:
            parser.write(f, space_around_delimiters=False)

    def setting(self, key, fallback=None):
        """One value of the settings file as text; "a/b" names key b of section a."""
        section, _, name = key.rpartition("/")
        return self.read_settings().get(section or "General", name, fallback=fallback)

    def read_settings(self):
        parser = configparser.RawConfigParser()
        parser.optionxform = str
        parser.read(self.settings_file)
        return parser

    def set_scheme(self, dark):
        """The desktop switches to its dark or light scheme while the program runs."""
        self.dark = dark
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop", "--object-path",
                        "/org/freedesktop/portal/desktop", "--method", "app.tavlin.Test.SetColorScheme",
                        "1" if dark else "2"], check=True, env=self.env, capture_output=True)

    def stand_in(self, name):
        """Puts a program `name` first on the program's PATH that writes its arguments, one a
        line, to a record, and returns the record's path (absent until the program ran)."""
        record = os.path.join(self.home, name + ".ran")
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%s.part' && mv '%s.part' '%s'\n" % (record, record, record))
        os.chmod(path, 0o755)
        return record

    def installed_copy(self):
        """The program laid out as an installed copy (<prefix>/bin/tavlin beside <prefix>/share/tavlin),
        which uses the desktop's notification server. A hard link where the file system allows."""
        prefix = os.path.join(self.home, "prefix")
        os.makedirs(os.path.join(prefix, "bin"), exist_ok=True)
        os.makedirs(os.path.join(prefix, "share", "tavlin"), exist_ok=True)
        copy = os.path.join(prefix, "bin", "tavlin")
        if not os.path.exists(copy):
            try:
                os.link(self.executable, copy)
            except OSError:
                shutil.copy2(self.executable, copy)
        return copy

    def set_laptop(self, **laptop):
        """Changes the fixture readings; the program sees them at its next tick (2 s)."""
        fixture_laptop(self.root, **laptop)

    # --- the program --------------------------------------------------------------------

    def launch(self, *arguments, extra_env=None, executable=None):
        # A display that went away since (a shared machine's clean-up) is replaced by a new one.
        if self.xvfb.poll() is not None or subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env,
                                                          capture_output=True).returncode != 0:
            self.env["DISPLAY"] = self._display()
        env = dict(self.env)
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "TAVLIN_SYSTEM_ROOT": self.root,
            "LANGUAGE": self.language,
            "LC_ALL": {"uk": "uk_UA.UTF-8", "en": "en_US.UTF-8"}.get(self.language, "C.UTF-8"),
        })
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        # In the sanitizer build the whole desktop stack runs in the process, and the software
        # GL driver it loads leaves allocations behind at exit; memory errors still abort.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        env.update(extra_env or {})
        for attempt in range(3):
            log = os.path.join(self.home, "tavlin-%d.log" % len(self.programs))
            with open(log, "w") as output:
                process = subprocess.Popen([executable or self.executable] + list(arguments), env=env, stderr=output)
            try:
                program = Program(self, process)
            except Failure:
                program_exited = process.poll() is not None
                if not program_exited:
                    process.kill()
                process.wait()
                with open(log) as f:
                    said = f.read()
                sys.stderr.write(said)
                # Under load the toolkit now and then fails to reach a display that answers, or
                # the accessibility bus's registry never lists a program that runs; that says
                # nothing about the program, which is started again (a real hang fails each time).
                unseen = not said.strip() and not program_exited
                if ("could not connect to display" in said or unseen) and attempt < 2:
                    sys.stderr.write("(launch %d did not come up; started again)\n" % (attempt + 1))
                    continue
                raise
            self.programs.append(program)
            program.log = log
            return program

    # --- what a user does ---------------------------------------------------------------

    def press(self, node):
        """Clicks a button (its default action)."""
        _act(node, ("press", "click", "activate", "toggle"))

    def toggle(self, node):
        """Clicks a switch or check box and returns once its checked state changed."""
        before = node.checked
        self.click(node)
        wait(lambda: node.checked != before, what="%r to change" % node)

    def key(self, keys):
        """Types a key combination ("ctrl+Tab", "Return") into the window that has the keyboard."""
        subprocess.run(["xdotool", "key", keys], check=True, env=self.env)

    def act(self, node, action):
        """Performs a named accessible action ("Press", "Toggle", ...) as a screen reader does."""
        _act(node, (action.lower(),), strict=True)

    def pixels(self, node):
        """The object's extents in screen pixels: Qt reports them in device-independent pixels,
        which differ when the program runs scaled."""
        return tuple(int(round(v * self.scale)) for v in node.extents())

    def click(self, node):
        """A real pointer click in the middle of the object, through the X server."""
        x, y, w, h = self.pixels(node)
        self.click_at(x + w // 2, y + h // 2)

    def click_at(self, x, y):
        """A real pointer click at a point of the screen (in screen pixels)."""
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, env=self.env)

    def choose(self, combo, item, window=None):
        """Opens a pop-up button with a click and picks the item with this name."""
        self.click(combo)
        where = window or self.programs[-1]
        entry = wait(lambda: _first_named(where, item), what="the pop-up item %r" % item)
        self.click(entry)
        wait(lambda: self.shown(combo) == item, what="%r to show %r" % (combo, item))

    def shown(self, combo):
        """The item a pop-up button shows (its name is its label)."""
        inner = [n.text() for n in combo.walk() if n.acc is not combo.acc and n.text()]
        return inner[0] if inner else combo.text()

    def items(self, combo, window=None):
        """Opens a pop-up button and returns the names of its items in order (None for a
        separator), then closes it with Escape."""
        self.click(combo)
        where = window or self.programs[-1]
        names = wait(lambda: _popup_items(where), what="the pop-up of %r" % combo)
        subprocess.run(["xdotool", "key", "Escape"], check=True, env=self.env)
        return names

    def screenshot(self, path, node=None):
        """Writes a PNG of the screen, or of the part that `node` covers."""
        args = ["/usr/bin/import", "-display", self.env["DISPLAY"], "-window", "root"]
        if node is not None:
            x, y, w, h = self.pixels(node)
            args += ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]
        subprocess.run(args + [path], check=True, env=self.env)
        return path


def colours(path):
    """The colours of a PNG, most frequent first, as [(count, (r, g, b)), ...]."""
    out = subprocess.run(["/usr/bin/convert", path, "-alpha", "off", "-format", "%c", "histogram:info:-"],
                         check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        count, _, rest = line.strip().partition(":")
        numbers = rest.strip().split(")")[0].lstrip("(").split(",")
        found.append((int(count), tuple(int(float(n)) for n in numbers[:3])))
    return sorted(found, reverse=True)




def _first_named(where, name):
    for n in where.walk():
        if n.name == name and n.showing and n.role in ("menu item", "list item", "check menu item", "radio menu item"):
            return n
    return None


def _popup_items(where):
    items = [n for n in where.walk() if n.showing and n.role in ("menu item", "list item", "separator")]
    return [None if n.role == "separator" else n.name for n in items]


def _act(node, preferred, strict=False):
    action = node.acc.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    for wanted in preferred:
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    if names and not strict:
        action.doAction(0)
        return
    raise Failure("%r has no action" % node)


def main(tests):
    """Runs the named test functions of a script (all without names), each in a child process
    of its own: the accessibility library stays with the first bus it met. A test gets nothing
    and raises on failure. Usage from CTest: script.py [name ...]"""
    chosen = sys.argv[1:] or list(tests)
    failed = 0
    for name in chosen:
        start = time.monotonic()
        sys.stdout.flush()
        pid = os.fork()
        if pid == 0:
            code = 0
            try:
                tests[name]()
            except BaseException as error:
                code = 1
                print("FAIL %s: %s: %s" % (name, type(error).__name__, error), flush=True)
                import traceback
                traceback.print_exc()
            sys.stdout.flush()
            sys.stderr.flush()
            os._exit(code)
        _, status = os.waitpid(pid, 0)
        ok = os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0
        failed += not ok
        print("%s %s (%.1f s)" % ("ok  " if ok else "FAIL", name, time.monotonic() - start), flush=True)
    return 1 if failed else 0
