#!/usr/bin/env bash
# The programs in the Debian package carry Debian's hardening, as hardening-check (devscripts)
# sees it: FORTIFY, the stack protector, PIE, RELRO and BIND_NOW. The package is made from a
# build configured with scripts/debian-flags.sh, as scripts/test.sh and scripts/package.sh do.
#
# Two checks of hardening-check are not asked for:
# - control-flow protection: Debian 12's dpkg-buildflags does not give it (-fcf-protection came
#   with a later dpkg), and hardening-check finds it in none of Debian 12's own programs;
# - FORTIFY in tavlin alone: every fortifiable call there has a size the compiler proves safe,
#   so glibc calls the plain function and hardening-check reports "only unprotected functions
#   found" (its documented false positive). For tavlin the flags of the build stand in: the
#   build the package came from must have compiled with -D_FORTIFY_SOURCE=2.
set -euo pipefail
build=$1
deb=$(ls "$build"/deb/tavlin_*.deb)
command -v hardening-check >/dev/null || { echo "FAIL: hardening-check is missing (package devscripts)" >&2; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

started=$(date +%s%N)
hardening-check --nocfprotection "$tree/usr/libexec/tavlin/TavlinPower" | sed "s|$tree/||" ||
    fail "the daemon lacks Debian's hardening"
hardening-check --nocfprotection --nofortify "$tree/usr/bin/tavlin" | sed "s|$tree/||" ||
    fail "tavlin lacks Debian's hardening"
echo "figure: hardening-check of both programs: $((($(date +%s%N) - started) / 1000000)) ms"
# The root helper runs as root on the user's word, like the daemon.
hardening-check --nocfprotection "$tree/usr/libexec/tavlin/tavlin-admin" | sed "s|$tree/||" ||
    fail "the root helper lacks Debian's hardening"

cache=$build/CMakeCache.txt
flag() { grep -E "^$1:STRING=" "$cache" | grep -qF -- "$2"; }
for lang in C CXX; do
    for wanted in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security; do
        flag "CMAKE_${lang}_FLAGS" "$wanted" || fail "the build's CMAKE_${lang}_FLAGS lack $wanted"
    done
done
for kind in EXE SHARED; do
    flag "CMAKE_${kind}_LINKER_FLAGS" "-z,relro" && flag "CMAKE_${kind}_LINKER_FLAGS" "-z,now" ||
        fail "the build's CMAKE_${kind}_LINKER_FLAGS lack RELRO and BIND_NOW"
done

if ((failures)); then
    echo "$failures check(s) failed: configure the package's build with scripts/debian-flags.sh" >&2
    exit 1
fi
echo "1 passed, 0 failed"
