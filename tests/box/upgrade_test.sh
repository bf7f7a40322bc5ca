#!/usr/bin/env bash
# Upgrades and removals of the installed package under a real systemd, logind and polkit, with
# a real tavlin running in a seat0 session: a newer package (this one repacked with a higher
# version and changed programs, so that every file is a new inode) keeps the running Tavlin
# working, a closed-lid session runs across the upgrade and a crash of the daemon after it, and
# a removal right after a crash of the daemon leaves no mask.
set -uo pipefail
deb=$(realpath "$(ls "$1"/tavlin_*.deb | head -1)")
source "$(dirname "$0")/lib.sh"

unit=app.tavlin.power
record=/var/lib/tavlin/$unit.session

# Newer packages made from this one, as dpkg-deb -R / -b would from a real newer build.
newer=$(mktemp -d /var/tmp/tavlin-upgrade.XXXXXX)
trap 'rm -rf "$newer"' EXIT
version=$(dpkg-deb -f "$deb" Version)
repack() {
    local step=$1 tree=$newer/tree-$1
    dpkg-deb -R "$deb" "$tree"
    sed -i "s/^Version: .*/Version: $version+$step/" "$tree/DEBIAN/control"
    # Trailing bytes change the programs without changing what they do.
    printf 'upgrade %s\n' "$step" >>"$tree/usr/bin/tavlin"
    printf 'upgrade %s\n' "$step" >>"$tree/usr/libexec/tavlin/TavlinPower"
    (cd "$tree" && find usr -type f -exec md5sum {} + >DEBIAN/md5sums)
    dpkg-deb -b --root-owner-group "$tree" "$newer/tavlin_$version+${step}_amd64.deb" >/dev/null
    rm -rf "$tree"
}
repack 1
repack 2
repack 3

box_boot upgrade "$(dirname "$deb")" "$newer"
check "dpkg -i installs the package" in_box dpkg -i "$deb"
box_session tester
session_desktop tester
in_box tee /etc/polkit-1/rules.d/50-tavlin-test.rules >/dev/null <<'RULE'
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("app.tavlin.") == 0 && subject.user == "tester" && subject.active && subject.local)
        return polkit.Result.YES;
});
RULE

app_pid() { in_box pgrep -u tester -x tavlin | head -1; }
daemon_pid() { in_box systemctl show -p MainPID --value $unit.service; }
record_changed() { [[ $(in_box stat -c %.9Y "$record" 2>/dev/null) != "$1" ]] && in_box test -f "$record"; }

# A closed-lid session of the first version, then the upgrade under it.
check "a closed-lid session starts" in_session tester tavlin --start unlimited
check "sleep is off" targets_are masked-runtime
app=$(app_pid)
first_daemon=$(daemon_pid)
started=$(now_ms)
check "dpkg -i of the newer package during the session" in_box dpkg -i "$newer/tavlin_$version+1_amd64.deb"
echo "figure: dpkg -i of the upgrade: $(($(now_ms) - started)) ms"
check "the running Tavlin now runs a replaced file" contains "$(in_box readlink /proc/"$app"/exe)" '\(deleted\)$'
check "the preinst wrote down the replaced file" in_box test -s /run/tavlin/$unit.replaced
echo "replaced: $(in_box cat /run/tavlin/$unit.replaced); running: $(in_box stat -L -c '%d %i %Y %y %h %u %a' /proc/"$app"/exe)"
check "sleep stays off across the upgrade" targets_are masked-runtime
check "the daemon that holds it goes on" [ "$(daemon_pid)" = "$first_daemon" ]

# The daemon crashes after the upgrade: systemd starts the new one, which must let the old
# Tavlin reclaim within the grace. The sign of the reclaim is a fresh record written by the
# new daemon's switch-off (the old record would be given back after the grace).
before=$(in_box stat -c %.9Y "$record")
killed=$(now_ms)
box_kill KILL "$first_daemon"
new_daemon() { local p; p=$(daemon_pid); [[ $p != 0 && $p != "$first_daemon" ]]; }
check "the daemon SIGKILLed after the upgrade comes back" wait_for 10 new_daemon
check "the Tavlin of before the upgrade reclaims from the new daemon" wait_for 15 record_changed "$before"
echo "figure: daemon SIGKILLed after an upgrade to the old Tavlin's reclaim: $(($(now_ms) - killed)) ms"
check "sleep stays off" targets_are masked-runtime
check "the session still runs, closed lid covered" in_session tester tavlin --status
check "the new daemon runs the upgraded file" [ "$(in_box readlink /proc/"$(daemon_pid)"/exe)" = /usr/libexec/tavlin/TavlinPower ]

# A second upgrade with the session still on; then the session ends, and the replaced daemon,
# holding nothing, leaves at once for the new file instead of turning everyone away.
second_daemon=$(daemon_pid)
check "dpkg -i of a second upgrade during the session" in_box dpkg -i "$newer/tavlin_$version+2_amd64.deb"
check "sleep stays off" targets_are masked-runtime
stopped=$(now_ms)
check "tavlin --stop ends the session" in_session tester tavlin --stop
check "sleep is back" targets_are free
gone() { [[ $(daemon_pid) != "$second_daemon" ]]; }
check "the replaced daemon, idle, leaves at once (not after its 60 s)" wait_for 10 gone
echo "figure: stop to the replaced daemon's exit: $(($(now_ms) - stopped)) ms"

# Without restarting Tavlin: a new closed-lid session of the Tavlin of two versions ago.
check "the same Tavlin still runs" [ "$(app_pid)" = "$app" ]
started=$(now_ms)
status=0; said=$(in_session tester tavlin --start unlimited 2>&1) || status=$?
echo "$said"
check "a closed-lid start after the upgrades, without restarting Tavlin (status $status)" [ $status = 0 ]
echo "figure: closed-lid start after an upgrade, Tavlin not restarted: $(($(now_ms) - started)) ms"
check "sleep is off" targets_are masked-runtime
check "tavlin --stop" in_session tester tavlin --stop

# Restarted by hand: the new Tavlin is served at once.
box_kill KILL "$app"
wait_for 10 refused in_box kill -0 "$app"
started=$(now_ms)
check "a Tavlin restarted by hand after the upgrade starts a closed-lid session" in_session tester tavlin --start unlimited
echo "figure: closed-lid start of a Tavlin restarted after the upgrade: $(($(now_ms) - started)) ms"
check "sleep is off" targets_are masked-runtime
check "it runs the installed file" [ "$(in_box readlink /proc/"$(app_pid)"/exe)" = /usr/bin/tavlin ]

# An upgrade while the daemon idles (before its idle exit): the next connection waits in the
# socket while the replaced daemon leaves, and the new one takes it.
check "tavlin --stop" in_session tester tavlin --stop
idle_daemon=$(daemon_pid)
check "the daemon idles, still running" [ "$idle_daemon" != 0 ]
check "dpkg -i of a third upgrade" in_box dpkg -i "$newer/tavlin_$version+3_amd64.deb"
started=$(now_ms)
check "a closed-lid start right after the upgrade" in_session tester tavlin --start unlimited
echo "figure: closed-lid start met by the idle replaced daemon, handed over: $(($(now_ms) - started)) ms"
check "served by a new daemon of the upgraded file" [ "$(daemon_pid)" != "$idle_daemon" ]
check "sleep is off" targets_are masked-runtime

# Tavlin and its daemon crash together: the restarted daemon keeps the masks for its grace, and
# a new Tavlin's status names them as Tavlin's own, not another program's.
crashed=$(daemon_pid)
box_kill KILL "$crashed" "$(app_pid)"
restarted() { local p; p=$(daemon_pid); [[ $p != 0 && $p != "$crashed" ]]; }
check "the daemon comes back for its grace" wait_for 10 restarted
started=$(now_ms)
said=$(in_session tester tavlin --status 2>&1)
echo "$said"
echo "figure: tavlin --status of a new Tavlin during the grace (instance start included): $(($(now_ms) - started)) ms"
check "the status names the masks of the grace as the Tavlin service's" contains "$said" 'the Tavlin service|служба Tavlin'
check "not as another program's" refused contains "$said" 'another program|інша програма|outside Tavlin|поза Tavlin'
check "sleep is still off" targets_are masked-runtime

# A crash of the daemon and at once the removal of the package, inside systemd's 1 s wait
# before it starts the daemon again: the package's scripts give back what the record names.
# Tavlin goes with the daemon, so that nothing reconnects meanwhile.
daemon=$(daemon_pid)
started=$(now_ms)
state=$(in_box sh -c "kill -KILL $daemon $(app_pid)
    for i in \$(seq 100); do s=\$(systemctl show -p SubState --value $unit.service); [ \"\$s\" = auto-restart ] && break; done
    echo \$s; dpkg -r tavlin >/dev/null")
echo "figure: daemon SIGKILLed, then dpkg -r to its end: $(($(now_ms) - started)) ms (the service was '$state' when dpkg -r began)"
check "the removal began while systemd waited to restart the daemon" [ "$state" = auto-restart ]
check "the removal left no mask" targets_are free
check "nor the record" in_box test ! -e "$record"
check "dpkg -P purges it" in_box dpkg -P tavlin
finish
