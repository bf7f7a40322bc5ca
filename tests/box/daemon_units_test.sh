#!/usr/bin/env bash
# The installed units under a real systemd: the hardened service still starts on demand, checks
# its peers, masks and gives back; a crash loop leaves the socket listening and the record's
# recovery runs. The client is the protocol probe installed where the daemon expects Tavlin.
set -uo pipefail
build=$1
prefix=$2
source "$(dirname "$0")/lib.sh"

unit=app.tavlin.power
box_boot units "$build" "$(cd "$(dirname "$0")/../.." && pwd)"
in_box cmake --install "$build" >/dev/null || fail "install into the box"
in_box install -m 0755 "$build/tests/daemon/power_probe" $prefix/bin/tavlin
in_box cp "$build/tests/daemon/power_probe" /tmp/other-client
in_box chmod 0755 /tmp/other-client
in_box systemctl daemon-reload
check "the socket enables from systemd's own search path" in_box systemctl enable --now -q $unit.socket

score=$(in_box systemd-analyze security $unit.service | awk '/Overall exposure level/ {print $(NF-2)}')
echo "figure: systemd-analyze security $unit.service: $score"
check "exposure $score is at most 2.5" awk -v s="${score:-9}" 'BEGIN { exit !(s <= 2.5) }'

box_session tester
in_box useradd -m intruder

# On demand: the first client starts the daemon through PID 1.
started=$(now_ms)
client_open a tester $prefix/bin/tavlin; check "the console user's Tavlin is accepted" [ "$reply" = connected ]
client_say a ready; check "ready answers" [ "$reply" = "reply 1" ]
echo "figure: on-demand start to first reply through PID 1: $(($(now_ms) - started)) ms"
pid=$(in_box systemctl show -p MainPID --value $unit.service)
[[ $pid =~ ^[1-9][0-9]*$ ]] || fail "no daemon runs after the first reply"
check "PID 1 started the daemon" [ "$(in_box awk '/^PPid:/ {print $2}' /proc/$pid/status)" = 1 ]
check "without arguments" [ "$(in_box cat /proc/$pid/cmdline | tr '\0' ' ')" = "$prefix/libexec/tavlin/TavlinPower " ]

offs=() ons=()
for round in 1 2 3 4 5; do
    t=$(now_ms); client_say a off; off=$reply; t_off=$(($(now_ms) - t))
    check "switch-off $round replies true" [ "$off" = "reply 1" ]
    check "switch-off $round masks every sleep target" targets_are masked-runtime
    t=$(now_ms); client_say a on; on=$reply; t_on=$(($(now_ms) - t))
    check "switch-on $round replies true" [ "$on" = "reply 1" ]
    check "switch-on $round gives every target back" targets_are free
    offs+=("$t_off") ons+=("$t_on")
done
spread() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print "min " v[1] ", median " v[int((NR+1)/2)] ", max " v[NR] " ms"}'; }
echo "figure: switch-off round trip: $(spread "${offs[@]}")"
echo "figure: switch-on round trip: $(spread "${ons[@]}")"
echo "figure: daemon PSS: $(in_box awk '/^Pss:/ {print $2 " kB"}' /proc/$pid/smaps_rollup)"

client_open r root $prefix/bin/tavlin; check "root is refused" [ "$reply" = refused ]
client_open i intruder $prefix/bin/tavlin; check "a user without the active session is refused" [ "$reply" = refused ]
client_open o tester /tmp/other-client; check "another executable of the console user is refused" [ "$reply" = refused ]
client_close r; client_close i; client_close o

# systemctl stop: the daemon's SIGTERM path gives back before it exits.
client_say a off; check "switch-off before the stop" [ "$reply" = "reply 1" ]
in_box systemctl stop $unit.service
check "stopping the service gave sleep back" targets_are free
client_close a

# A crash loop while a session holds sleep off. A short grace (longer than one restart)
# keeps the wait for the give-back short.
in_box mkdir -p /run/systemd/system/$unit.service.d
printf '[Service]\nExecStart=\nExecStart=%s --grace 3\n' "$prefix/libexec/tavlin/TavlinPower" |
    in_box tee /run/systemd/system/$unit.service.d/grace.conf >/dev/null
in_box systemctl daemon-reload
client_open b tester $prefix/bin/tavlin
client_say b off; check "switch-off before the crashes" [ "$reply" = "reply 1" ]
main_pid() { in_box systemctl show -p MainPID --value $unit.service; }
new_daemon() { local p; p=$(main_pid); [[ $p != 0 && $p != "$1" ]]; }
for crash in 1 2 3 4 5 6; do
    old=$(main_pid)
    # MainPID 0 would make kill signal the whole process group.
    [[ $old =~ ^[1-9][0-9]*$ ]] || { fail "no daemon running before crash $crash"; break; }
    in_box kill -KILL "$old"
    wait_for 10 new_daemon "$old" || fail "no daemon came back after crash $crash"
done
client_close b
check "after six crashes the socket still listens" [ "$(in_box systemctl is-active $unit.socket)" = active ]
check "and did not hit a limit" [ "$(in_box systemctl show -p Result --value $unit.socket)" = success ]
check "the record kept sleep off through the crashes" targets_are masked-runtime
client_open c tester $prefix/bin/tavlin
client_say c ready; check "a connection after the crashes is served" [ "$reply" = "reply 1" ]
client_close c
check "with no one reclaiming, sleep comes back after the grace" wait_for 15 targets_are free

finish
