#!/usr/bin/env bash
# Makes the Debian package from the build tree (CPack: nothing is compiled again) into
# <build>/deb and checks it as Debian's tools do, then checks what it holds.
set -euo pipefail
build=$1
out=$build/deb
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/tavlin_*.deb)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null || true)
echo "$lintian_out"
if grep -q '^E:' <<<"$lintian_out"; then fail "lintian reports errors"; fi

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
chmod 0755 "$tree"
dpkg-deb -x "$deb" "$tree"
dpkg-deb -e "$deb" "$tree/DEBIAN"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml || fail "appstreamcli validate"
desktop-file-validate "$tree/usr/share/applications/app.tavlin.desktop" || fail "desktop-file-validate"

for file in usr/bin/tavlin usr/libexec/tavlin/TavlinPower usr/libexec/tavlin/tavlin-admin \
            usr/lib/systemd/system/app.tavlin.power.socket usr/lib/systemd/system/app.tavlin.power.service \
            usr/share/applications/app.tavlin.desktop usr/share/icons/hicolor/scalable/apps/tavlin.svg \
            usr/share/polkit-1/actions/app.tavlin.policy usr/share/doc/tavlin/copyright; do
    [[ -e $tree/$file ]] || fail "the package lacks /$file"
done
[[ ! -e $tree/etc ]] || fail "nothing of ours belongs in /etc (no enabled units, no legacy path)"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in systemd dbus pkexec polkitd libqt6core6 libsystemd0; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
grep -q "systemctl stop 'app.tavlin.power.service'" "$tree/DEBIAN/prerm" || fail "prerm does not stop the service"
grep -q 'rm -rf /var/lib/tavlin' "$tree/DEBIAN/postrm" || fail "purging does not remove the state directory"
grep -q "'/usr/libexec/tavlin/TavlinPower' --give-back" "$tree/DEBIAN/prerm" || fail "prerm does not give sleep back without the daemon"
grep -q "list='/run/tavlin/app.tavlin.power.replaced'" "$tree/DEBIAN/preinst" || fail "preinst does not write down the replaced tavlin"
for script in preinst prerm postrm postinst; do
    sh -n "$tree/DEBIAN/$script" || fail "$script is not valid sh"
done

# The policy names the helper and its verb for each action, so pkexec shows our message.
policy=$tree/usr/share/polkit-1/actions/app.tavlin.policy
for verb in enable-service disable-service restore-sleep remove-legacy-service; do
    grep -q ">$verb</annotate>" "$policy" || fail "no action for $verb"
done
[[ $(grep -c '>/usr/libexec/tavlin/tavlin-admin</annotate>' "$policy") == 4 ]] || fail "exec.path of every action"
[[ $(grep -c '<message xml:lang="uk">Tavlin потрібно' "$policy") == 4 ]] || fail "a Ukrainian message for every action"
[[ $(grep -c '<allow_active>auth_admin_keep</allow_active>' "$policy") == 4 ]] || fail "auth_admin_keep for active sessions"
python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$policy" || fail "the policy is not well-formed"

# The helper refuses anything but one known verb, before it touches anything.
helper=$tree/usr/libexec/tavlin/tavlin-admin
for args in "" "bogus" "enable-service extra" "--help" "restore-sleep;reboot"; do
    # shellcheck disable=SC2086
    status=0; "$helper" $args >/dev/null 2>&1 || status=$?
    [[ $status == 2 ]] || fail "the helper ran '$args' (status $status)"
done
status=0; setpriv --reuid=65534 --regid=65534 --clear-groups "$helper" restore-sleep >/dev/null 2>&1 || status=$?
[[ $status == 1 ]] || fail "the helper ran for an ordinary user (status $status)"

if ((failures)); then echo "$failures check(s) failed" >&2; exit 1; fi
echo "package ok: $deb ($(du -k "$deb" | cut -f1) kB)"
