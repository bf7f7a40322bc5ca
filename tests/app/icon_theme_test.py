#!/usr/bin/python3
"""The paw's icons through GTK's icon theme, which GNOME Shell's AppIndicator support, Xfce's
panel and waybar use: found by name in the folder the item names (IconThemePath); drawn as
symbolic icons, every part takes the panel's foreground but a coloured state's pad; loaded as
they stand (a host that recolours nothing), a grey that reads on light and dark panels.

    icon_theme_test.py ICONS_DIR
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

PADS = {
    "tavlin-paw-symbolic": None,
    "tavlin-paw-awake-symbolic": (0x30, 0xB8, 0x4C),
    "tavlin-paw-display-on-symbolic": (0xFF, 0xB8, 0x00),
    "tavlin-paw-attention-symbolic": (0xF0, 0x3A, 0x2E),
}
SIZE = 64
TOE = (11, 27)  # inside the outer left toe at 64 px
PAD = (34, 52)  # inside the pad


def pixel(pixbuf, point):
    data = pixbuf.get_pixels()
    offset = point[1] * pixbuf.get_rowstride() + point[0] * pixbuf.get_n_channels()
    return tuple(data[offset:offset + 4])


def near(a, b):
    return all(abs(x - y) <= 3 for x, y in zip(a, b)) and a[3] == 255


def main():
    theme = Gtk.IconTheme()
    # Only the item's folder, as waybar searches it (GNOME's extension adds it to the others).
    theme.set_search_path([sys.argv[1]])
    failures = []
    for name, pad in PADS.items():
        info = theme.lookup_icon(name, SIZE, Gtk.IconLookupFlags.FORCE_SIZE)
        if info is None:
            failures.append("%s: not found in %s" % (name, sys.argv[1]))
            continue
        for panel in ("#ffffff", "#1e1e1e"):
            foreground = Gdk.RGBA()
            foreground.parse(panel)
            drawn, _ = info.load_symbolic(foreground, None, None, None)
            ink = tuple(int(round(c * 255)) for c in (foreground.red, foreground.green, foreground.blue)) + (255,)
            if not near(pixel(drawn, TOE), ink):
                failures.append("%s on %s: toe %s" % (name, panel, pixel(drawn, TOE)))
            expected = ink if pad is None else pad + (255,)
            if not near(pixel(drawn, PAD), expected):
                failures.append("%s on %s: pad %s, not %s" % (name, panel, pixel(drawn, PAD), expected))
        raw = info.load_icon()
        if not near(pixel(raw, TOE), (0x80, 0x80, 0x80, 255)):
            failures.append("%s as it stands: toe %s" % (name, pixel(raw, TOE)))
    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (len(PADS) - len({f.split(":")[0].split(" ")[0] for f in failures}), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
