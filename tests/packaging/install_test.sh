#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where, then asks the
# installed program for its report.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/tavlin libexec/tavlin/TavlinPower \
            lib/systemd/system/app.tavlin.power.socket lib/systemd/system/app.tavlin.power.service share/tavlin \
            share/applications/app.tavlin.desktop share/icons/hicolor/scalable/apps/tavlin.svg \
            share/dbus-1/services/app.tavlin.service \
            share/icons/hicolor/scalable/status/tavlin-paw-symbolic.svg \
            share/icons/hicolor/scalable/status/tavlin-paw-awake-symbolic.svg \
            share/icons/hicolor/scalable/status/tavlin-paw-display-on-symbolic.svg \
            share/icons/hicolor/scalable/status/tavlin-paw-attention-symbolic.svg; do
    [ -e "$prefix/$file" ] || { echo "missing: $file"; exit 1; }
done
grep -qx 'ListenStream=/run/app.tavlin.power.sock' "$prefix/lib/systemd/system/app.tavlin.power.socket"
grep -qx 'SocketMode=0666' "$prefix/lib/systemd/system/app.tavlin.power.socket"
grep -q '^ExecStart=.*/libexec/tavlin/TavlinPower$' "$prefix/lib/systemd/system/app.tavlin.power.service"
grep -qx 'StateDirectory=tavlin' "$prefix/lib/systemd/system/app.tavlin.power.service"
entry="$prefix/share/applications/app.tavlin.desktop"
grep -qx 'Actions=start;stop;' "$entry"
grep -qx "Exec=.*/bin/tavlin --start" "$entry"
grep -qx "Exec=.*/bin/tavlin --stop" "$entry"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
grep -qx 'StartupWMClass=Tavlin' "$entry"
# The bus starts the installed program for a call to its name; the entry's actions keep their
# Exec lines (an activatable entry would have launchers call the bus instead).
service="$prefix/share/dbus-1/services/app.tavlin.service"
grep -qx 'Name=app.tavlin' "$service"
grep -qx "Exec=/usr/bin/tavlin --gapplication-service" "$service" || grep -qx "Exec=.*/bin/tavlin --gapplication-service" "$service"
if grep -q '^DBusActivatable' "$entry"; then echo "the entry is D-Bus activatable"; exit 1; fi

report=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tavlin" --diagnose || true)
echo "$report"
# A temporary prefix is outside systemd's search path: systemd would not find the units there,
# so the copy must not offer to enable them.
echo "$report" | grep -qx 'Power service: unavailable' || { echo "a copy outside systemd's search path offers its units"; exit 1; }
echo "1 passed, 0 failed"
