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
            share/applications/app.tavlin.desktop share/icons/hicolor/scalable/apps/tavlin.svg; do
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

report=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/tavlin" --diagnose || true)
echo "$report"
# A temporary prefix is outside systemd's search path: systemd would not find the units there,
# so the copy must not offer to enable them.
echo "$report" | grep -qx 'Power service: unavailable' || { echo "a copy outside systemd's search path offers its units"; exit 1; }
echo "1 passed, 0 failed"
