#!/usr/bin/env python3
"""Benchmark: the time from starting tavlin to its main window being on screen, and the
program's resident memory with the window shown, under Xvfb. Prints the median of a few
runs; measures, asserts nothing. Usage: first_show_bench.py [runs]"""

import statistics
import subprocess
import sys
import time

import os
import tavlin_ui
EXTRA = dict(kv.split("=", 1) for kv in os.environ.get("BENCH_ENV", "").split() if kv)
from tavlin_ui import Desktop


def visible_window(d, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Tavlin$"],
                         env=d.env, capture_output=True, text=True).stdout
    return out.split()


def memory_kib(pid):
    """Resident and proportional set size (shared library pages divided among their users)."""
    values = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss"):
                values[key] = int(rest.split()[0])
    return values.get("Rss", 0), values.get("Pss", 0)


def one_run(accessibility):
    with Desktop(settings={"session.closedLid": False}) as d:
        env = dict(d.env, TAVLIN_SYSTEM_ROOT=d.root, QT_QPA_PLATFORM="xcb", **EXTRA)
        if accessibility:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        start = time.monotonic()
        process = subprocess.Popen([d.executable], env=env)
        try:
            while not visible_window(d, process.pid):
                if process.poll() is not None or time.monotonic() - start > 30:
                    raise tavlin_ui.Failure("no window")
                time.sleep(0.005)
            shown = time.monotonic() - start
            time.sleep(1.0)  # let it settle before reading its memory
            return (shown,) + memory_kib(process.pid)
        finally:
            process.kill()
            process.wait()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    for accessibility in (False, True):
        results = [one_run(accessibility) for _ in range(runs)]
        shown = statistics.median(r[0] for r in results)
        rss = statistics.median(r[1] for r in results)
        pss = statistics.median(r[2] for r in results)
        print("first show%s: %.0f ms (median of %d); memory with the window shown: RSS %.1f MiB, PSS %.1f MiB" % (
            " with the accessibility bridge" if accessibility else "", shown * 1000, runs, rss / 1024, pss / 1024), flush=True)


if __name__ == "__main__":
    main()
