#!/usr/bin/env python3
"""GLib's launch tools against the real tavlin: `gapplication launch app.tavlin` starts it
through the session bus when it is not running (the D-Bus service file), and `gapplication
action app.tavlin start` / `stop` do what `tavlin --start` and `--stop` do, with the length
from the settings."""

import os
import subprocess
import time

import tavlin_ui
from tavlin_ui import Desktop, Failure, wait

SETTINGS = {"session.length": 3600, "session.closedLid": False}


class ActivatingDesktop(Desktop):
    """A desktop whose session bus starts tavlin from a service file, the way an installed copy
    is started from share/dbus-1/services."""

    def _bus(self):
        services = os.path.join(self.home, "services")
        os.makedirs(services, exist_ok=True)
        with open(os.path.join(services, "app.tavlin.service"), "w") as f:
            f.write("[D-BUS Service]\nName=app.tavlin\nExec=%s --gapplication-service\n" % self.executable)
        config = os.path.join(self.home, "session-bus.conf")
        with open(config, "w") as f:
            f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%s</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""" % services)
        process = self._spawn(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        return process.stdout.readline().strip()

    def activation_environment(self):
        """What a desktop session hands the bus for the programs it starts (as
        dbus-update-activation-environment does): the launch's environment of the harness."""
        env = {k: v for k, v in self.env.items() if k.startswith(("XDG_", "ASAN_", "UBSAN_", "LSAN_"))
               or k in ("DISPLAY", "HOME", "PATH", "LANG", "DBUS_SYSTEM_BUS_ADDRESS")}
        env.update({"QT_QPA_PLATFORM": "xcb", "TAVLIN_SYSTEM_ROOT": self.root, "LANGUAGE": self.language,
                    "LC_ALL": "en_US.UTF-8" if self.language == "en" else "uk_UA.UTF-8"})
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        pairs = ", ".join("%s: %s" % (quote(k), quote(v)) for k, v in env.items())
        self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                 "--method", "org.freedesktop.DBus.UpdateActivationEnvironment", "{%s}" % pairs)

    def run(self, *arguments, check=True):
        done = subprocess.run(list(arguments), env=self.env, capture_output=True, text=True, timeout=60)
        if check and done.returncode != 0:
            raise Failure("%s: %s %s" % (" ".join(arguments), done.returncode, done.stderr.strip()))
        return done

    def gapplication(self, *arguments):
        return self.run("gapplication", *arguments)

    def running(self):
        done = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                        "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", "app.tavlin")
        return "true" in done.stdout

    def pid(self):
        done = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                        "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                        "app.tavlin")
        return int(done.stdout.strip().strip("(),").split()[-1])

    def status(self):
        """The session as `tavlin --status` reads it: (status, line)."""
        done = self.run("gdbus", "call", "--session", "--dest", "app.tavlin", "--object-path", "/app/tavlin/Session",
                        "--method", "app.tavlin.Session1.Status")
        text = done.stdout.strip()
        return int(text[1:text.index(",")]), text

    def windows(self, title):
        done = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % title, check=False)
        return done.stdout.split()


def quote(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def wait_gone(d, pid):
    def gone():
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        # A zombie of the bus's is gone for us too.
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] == "Z"
    wait(gone, 20, "tavlin to end")


def launch_starts_it_and_actions_act():
    with ActivatingDesktop(language="en", settings=SETTINGS) as d:
        d.activation_environment()
        if d.running():
            raise Failure("tavlin runs before the launch")
        # Nothing runs: the bus starts tavlin, and the launch's Activate opens the window.
        d.gapplication("launch", "app.tavlin")
        wait(d.running, 30, "tavlin on the bus")
        wait(lambda: d.windows("Tavlin"), 20, "the main window")
        pid = d.pid()

        d.gapplication("action", "app.tavlin", "start")
        wait(lambda: d.status()[0] == 0, 20, "a session")
        code, line = d.status()
        # The settings' hour: the session ends about an hour from now.
        if "ends at" not in line:
            raise Failure("a session without an end: %s" % line)
        ends = line.split("ends at ")[1][:16]
        expected = time.strftime("%Y-%m-%d %H:%M", time.localtime(time.time() + 3600))
        earlier = time.strftime("%Y-%m-%d %H:%M", time.localtime(time.time() + 3540))
        if ends not in (expected, earlier):
            raise Failure("the session ends at %s, not about %s" % (ends, expected))

        d.gapplication("action", "app.tavlin", "stop")
        wait(lambda: d.status()[0] == 1, 20, "the session to end")

        # A length of its own, as `tavlin --start 30m`.
        d.gapplication("action", "app.tavlin", "start", "'unlimited'")
        wait(lambda: d.status()[0] == 0, 20, "a session")
        if "ends at" in d.status()[1]:
            raise Failure("an unlimited session has an end: %s" % d.status()[1])
        d.gapplication("action", "app.tavlin", "stop")
        wait(lambda: d.status()[0] == 1, 20, "the session to end")

        # A second launch hands over to the one running: still one process.
        d.gapplication("launch", "app.tavlin")
        if d.pid() != pid:
            raise Failure("a second tavlin answers")
        d.gapplication("action", "app.tavlin", "quit")
        wait(lambda: not d.running(), 20, "tavlin to quit")
        wait_gone(d, pid)


def an_action_starts_it_without_a_window():
    with ActivatingDesktop(language="uk", settings=SETTINGS) as d:
        d.activation_environment()
        # Not running: the bus starts tavlin for the call; it opens no window, the session starts.
        d.gapplication("action", "app.tavlin", "start")
        wait(d.running, 30, "tavlin on the bus")
        wait(lambda: d.status()[0] == 0, 20, "a session")
        if d.windows("Tavlin"):
            raise Failure("an action opened the main window")
        pid = d.pid()
        d.gapplication("action", "app.tavlin", "stop")
        wait(lambda: d.status()[0] == 1, 20, "the session to end")
        d.gapplication("action", "app.tavlin", "quit")
        wait_gone(d, pid)


if __name__ == "__main__":
    raise SystemExit(tavlin_ui.main({
        "launch_starts_it_and_actions_act": launch_starts_it_and_actions_act,
        "an_action_starts_it_without_a_window": an_action_starts_it_without_a_window,
    }))
