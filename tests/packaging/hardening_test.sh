#!/usr/bin/env bash
# The programs in the Debian package carry Debian's hardening (hardening-check of devscripts):
# FORTIFY, the stack protector, PIE, RELRO and BIND_NOW. The package is made from a build
# configured with scripts/debian-flags.sh, as scripts/test.sh and scripts/package.sh do.
# Control-flow protection is not asked for: Debian 12's dpkg-buildflags does not give it
# (-fcf-protection came with a later dpkg's "branch" feature), and hardening-check of that
# release finds it in none of Debian's own programs.
set -euo pipefail
deb=$(ls "$1"/tavlin_*.deb)
command -v hardening-check >/dev/null || { echo "FAIL: hardening-check is missing (package devscripts)" >&2; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
status=0
started=$(date +%s%N)
for program in usr/bin/tavlin usr/libexec/tavlin/TavlinPower; do
    hardening-check --nocfprotection "$tree/$program" | sed "s|$tree/||" || status=1
done
echo "figure: hardening-check of both programs: $((($(date +%s%N) - started) / 1000000)) ms"
if ((status)); then
    echo "FAIL: a program lacks Debian's hardening; configure the build with scripts/debian-flags.sh" >&2
    exit 1
fi
echo "1 passed, 0 failed"
