"""A private desktop session of a real tray host, run as an unprivileged user.

One Session is one host started once: its display (Xvfb, or the compositor's own headless
output), a private session bus, a second private bus standing for the system bus with a logind
stand-in (python3-dbusmock), and a temporary home. The real tavlin runs inside it; the checks
read the host's screen and drive its pointer as a user does.

Only the standard library; images are read through ImageMagick's `convert`.
"""

import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from wcag import contrast as contrast_ratio  # noqa: E402

USER = "tavlin-hosts"  # the hosts refuse root: everything runs as this system user
TIMEOUT = 30.0  # how long a host may take for one step on a loaded 2-core machine


class Failure(AssertionError):
    pass


def wait(condition, timeout=TIMEOUT, what=None, interval=0.1):
    """Polls until condition() is truthy and returns its value; fails with `what` on time-out."""
    end = time.monotonic() + timeout
    detail = None
    while True:
        try:
            value = condition()
        except (subprocess.SubprocessError, OSError, ValueError) as error:
            value, detail = None, error
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for %s%s" % (what or "a condition", " (%s)" % detail if detail else ""))
        time.sleep(interval)


def run_as_user(argv):
    """Run as root: start this script again as the unprivileged user, in a fresh environment,
    and return its exit status. Run as anyone else: None (go on in this process)."""
    if os.geteuid() != 0:
        return None
    try:
        pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], check=True)
    entry = pwd.getpwnam(USER)
    env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8", "TAVLIN_HOSTS_AS_USER": "1"}
    for key in ("TAVLIN_EXECUTABLE", "TAVLIN_HOSTS_SHOTS", "PYTHONDONTWRITEBYTECODE", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    shots = env.get("TAVLIN_HOSTS_SHOTS")
    if shots:
        os.makedirs(shots, exist_ok=True)
        os.chown(shots, entry.pw_uid, entry.pw_gid)
    command = ["setpriv", "--reuid=%d" % entry.pw_uid, "--regid=%d" % entry.pw_gid, "--init-groups",
               "--", sys.executable] + argv
    return subprocess.call(command, env=env)


class Image:
    """A screenshot as rows of (r, g, b)."""

    def __init__(self, path):
        self.path = path
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
        self.width, self.height = (int(v) for v in size.stdout.split())
        data = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"], check=True,
                              capture_output=True).stdout
        self.data = data

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def box_of_changes(self, other, area):
        """The smallest box inside `area` (x, y, w, h) where this image differs from `other`."""
        ax, ay, aw, ah = area
        xs, ys = [], []
        for y in range(ay, min(ay + ah, self.height)):
            for x in range(ax, min(ax + aw, self.width)):
                if _distance(self.at(x, y), other.at(x, y)) > 24:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def uniform(self, area):
        ax, ay, aw, ah = area
        first = self.at(ax, ay)
        return all(self.at(x, y) == first for y in range(ay, ay + ah) for x in range(ax, ax + aw))

    def background(self, area):
        """The most common colour of an area."""
        counts = {}
        ax, ay, aw, ah = area
        for y in range(ay, ay + ah):
            for x in range(ax, ax + aw):
                c = self.at(x, y)
                counts[c] = counts.get(c, 0) + 1
        return max(counts, key=counts.get)

    def contrast(self, box, against, strongest=12):
        """The contrast ratio (WCAG) against `against` that the `strongest` most contrasting
        pixels of `box` reach: what the eye picks out of the icon's strokes."""
        bx, by, bw, bh = box
        ratios = sorted((contrast_ratio(self.at(x, y), against)
                         for y in range(by, by + bh) for x in range(bx, bx + bw)), reverse=True)
        return ratios[min(strongest, len(ratios)) - 1] if ratios else 1.0


def _distance(a, b):
    return max(abs(a[i] - b[i]) for i in range(3))




class Session:
    """The pieces every host shares: temporary home, buses, processes, the tavlin run."""

    name = "host"

    def __init__(self, executable=None, shots=None):
        self.executable = executable or os.environ.get("TAVLIN_EXECUTABLE")
        if not self.executable or not os.access(self.executable, os.X_OK):
            raise Failure("TAVLIN_EXECUTABLE does not name the tavlin program: %r" % self.executable)
        self.shots = shots or os.environ.get("TAVLIN_HOSTS_SHOTS")
        self.processes = []
        self.logs = []
        self.tavlin = None
        self.figures = {}

    # The world ---------------------------------------------------------------------------

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="tavlin-%s-" % self.name)
        home = os.path.join(self.root, "home")
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": home, "USER": USER,
               "XDG_RUNTIME_DIR": os.path.join(self.root, "run"), "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local/share"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
               "XDG_STATE_HOME": os.path.join(home, ".local/state"), "NO_AT_BRIDGE": "1"}
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        for key in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"):
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        self.env = env
        try:
            self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus("system")
            self.spawn(["python3", "-m", "dbusmock", "--system", "--template", "logind"], log="logind")
            wait(lambda: self.bus_has("org.freedesktop.login1", system=True), what="the logind stand-in")
            self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus("session")
            self.start()
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, kind, value, trace):
        if self.tavlin and self.tavlin.poll() is None:
            self.tavlin.terminate()
            try:
                self.tavlin.wait(10)
            except subprocess.TimeoutExpired:
                self.tavlin.kill()
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        if kind is not None:
            for name, path in self.logs:
                with open(path, errors="replace") as f:
                    tail = f.read()[-4000:]
                if tail.strip():
                    print("---- %s ----\n%s" % (name, tail), file=sys.stderr)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def spawn(self, args, log=None, env=None, **kwargs):
        """A process of the session in its own process group, its output in a log."""
        path = os.path.join(self.root, "%s.log" % (log or os.path.basename(args[0])))
        output = open(path, "ab")
        self.logs.append((log or args[0], path))
        process = subprocess.Popen(args, env=env or self.env, stdout=output, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        output.close()
        self.processes.append(process)
        return process

    def bus(self, name):
        read, write = os.pipe()
        process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nosyslog", "--print-address=%d" % write],
                                   pass_fds=(write,), env=self.env, start_new_session=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.processes.append(process)
        with os.fdopen(read) as f:
            address = f.readline().strip()
        if not address:
            raise Failure("the %s bus did not start" % name)
        return address

    def bus_has(self, name, system=False):
        env = dict(self.env)
        if system:
            env["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SYSTEM_BUS_ADDRESS"]
        out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                              "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                             env=env, capture_output=True, text=True, timeout=10)
        return "true" in out.stdout

    def call(self, *args, timeout=10):
        out = subprocess.run(["gdbus", "call", "--session"] + list(args), env=self.env, capture_output=True,
                             text=True, timeout=timeout)
        if out.returncode != 0:
            raise Failure("gdbus call %s: %s" % (" ".join(args), out.stderr.strip()))
        return out.stdout.strip()

    def xvfb(self, width=1280, height=800):
        read, write = os.pipe()
        process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
                                    "-nolisten", "tcp", "+extension", "GLX"], pass_fds=(write,), env=self.env,
                                   start_new_session=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.processes.append(process)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        return ":" + number

    # What each host provides -------------------------------------------------------------

    def start(self):
        raise NotImplementedError

    def screenshot(self, path):
        raise NotImplementedError

    def click(self, x, y, button=1):
        raise NotImplementedError

    def bar_area(self):
        """(x, y, w, h) of the bar that holds the tray."""
        raise NotImplementedError

    # Tavlin in the host ------------------------------------------------------------------

    def registered_items(self):
        out = self.call("--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
                        "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                        "RegisteredStatusNotifierItems")
        return out

    def launch(self, *arguments, at_login=True):
        env = dict(self.tavlin_env())
        log = os.path.join(self.root, "tavlin.log")
        self.logs.append(("tavlin", log))
        first = ["--launched-at-login"] if at_login else []
        with open(log, "ab") as output:
            self.tavlin = subprocess.Popen([self.executable] + first + list(arguments), env=env,
                                           stdout=output, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                           start_new_session=True)
        return self.tavlin

    def run_tavlin(self, extra_env, *arguments):
        """A second tavlin, as a launcher starts it; its exit status."""
        env = dict(self.tavlin_env())
        env.update(extra_env)
        log = os.path.join(self.root, "tavlin-second.log")
        self.logs.append(("tavlin (second launch)", log))
        with open(log, "ab") as output:
            return subprocess.call([self.executable] + list(arguments), env=env, stdout=output,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=30)

    def tavlin_env(self):
        return self.env

    def shot(self, name):
        """A screenshot kept under TAVLIN_HOSTS_SHOTS (when set), read back as an Image."""
        folder = self.shots or self.root
        path = os.path.join(folder, "%s-%s.png" % (self.name, name))
        self.screenshot(path)
        return Image(path)
