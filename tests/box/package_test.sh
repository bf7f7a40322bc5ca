#!/usr/bin/env bash
# The Debian package installed under a real systemd, logind and polkit: the user enables the
# service through pkexec of our helper, runs a closed-lid session from the command line of the
# real tavlin in a seat0 session (a display and a session bus of its own), and the faults and
# the removal of the package give sleep back.
set -uo pipefail
deb=$(realpath "$(ls "$1"/tavlin_*.deb | head -1)")
source "$(dirname "$0")/lib.sh"

unit=app.tavlin.power
helper=/usr/libexec/tavlin/tavlin-admin
box_boot package "$(dirname "$deb")"
check "dpkg -i installs the package" in_box dpkg -i "$deb"
check "the units are installed, not enabled" [ "$(in_box systemctl is-enabled $unit.socket)" = disabled ]
check "nothing of ours at the old service's path" in_box test ! -e /etc/systemd/system/$unit.service
check "polkit knows our action and its message" \
    contains "$(in_box pkaction --action-id app.tavlin.enable-service --verbose 2>&1)" 'Tavlin needs to switch on its power service'


box_session tester
session_desktop tester

# An administrator who says no: the start fails with pkexec's own words, and nothing is masked.
in_box tee /etc/polkit-1/rules.d/50-tavlin-test.rules >/dev/null <<'RULE'
polkit.addRule(function(action, subject) {
    if (action.id == "app.tavlin.enable-service")
        return polkit.Result.NO;
});
RULE
status=0; said=$(in_session tester tavlin --start unlimited 2>&1) || status=$?
echo "$said"
check "a refused enabling leaves the session without the closed lid (status $status)" [ $status = 4 ]
check "with pkexec's text" contains "$said" 'Not authorized'
check "and nothing masked" targets_are free
check "nor enabled" [ "$(in_box systemctl is-enabled $unit.socket)" = disabled ]
in_session tester tavlin --stop >/dev/null 2>&1

# What an administrator's rule would grant; polkitd and pkexec are the real ones.
in_box tee /etc/polkit-1/rules.d/50-tavlin-test.rules >/dev/null <<'RULE'
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("app.tavlin.") == 0 && subject.user == "tester" && subject.active && subject.local)
        return polkit.Result.YES;
});
RULE
diagnose() { in_session tester tavlin --diagnose 2>/dev/null; }
report=$(diagnose)
check "the report says notRegistered before enabling" grep -q '^Power service: notRegistered' <<<"$report"

pkexec_as() { local user=$1; shift; in_session "$user" sh -c 'pkexec "$@"; exit $?' sh "$@"; }
status=0; pkexec_as tester $helper reboot >/dev/null 2>&1 || status=$?
# No action of ours names it, so polkit wants a password that no one can give here.
check "pkexec refuses a verb without an action of ours (status $status)" [ $status = 127 ]

# A closed-lid session from the command line, with the service not yet enabled: the engine
# enables it through pkexec of the helper (polkit lets the user through), then switches sleep
# off through the daemon that PID 1 starts on demand.
started=$(now_ms)
check "tavlin --start enables the service and starts a closed-lid session" in_session tester tavlin --start unlimited
echo "figure: tavlin --start (instance start, pkexec enable, daemon on demand, switch-off): $(($(now_ms) - started)) ms"
check "the socket is enabled" [ "$(in_box systemctl is-enabled $unit.socket)" = enabled ]
check "polkit ran our action for tester" contains "$(in_box journalctl -b --no-pager -t pkexec)" 'tester: Executing command .*tavlin-admin enable-service'
report=$(diagnose)
echo "$report"
check "the report says enabled and no old service" contains "$report" '^Power service: enabled$'
check "every sleep target is masked at runtime" targets_are masked-runtime
pid=$(in_box systemctl show -p MainPID --value $unit.service)
check "PID 1 started the daemon without arguments" [ "$(in_box cat /proc/"${pid:-0}"/cmdline | tr '\0' ' ')" = '/usr/libexec/tavlin/TavlinPower ' ]
inhibitors=$(in_box systemd-inhibit --list --no-pager 2>/dev/null)
echo "$inhibitors"
check "Tavlin's idle lock is listed, with its reason" contains "$inhibitors" '^Tavlin +1001 +tester +[0-9]+ +tavlin +idle +Tavlin: .+ block$'
check "systemctl suspend is refused" refused in_box systemctl suspend
stopped=$(now_ms)
check "tavlin --stop ends it" in_session tester tavlin --stop
echo "figure: tavlin --stop (switch-on included): $(($(now_ms) - stopped)) ms"
check "after the stop the masks are gone" targets_are free
check "and Tavlin's lock is gone" refused contains "$(in_box systemd-inhibit --list --no-pager)" '^Tavlin '


app_pid() { in_box pgrep -u tester -x tavlin | head -1; }

# The application killed: its daemon gives sleep back.
in_session tester tavlin --start unlimited >/dev/null
check "a session runs again" targets_are masked-runtime
killed=$(now_ms)
box_kill KILL "$(app_pid)"
check "tavlin SIGKILLed: the masks go (the figure below says how soon)" wait_for 5 targets_are free
echo "figure: app SIGKILLed to masks gone: $(($(now_ms) - killed)) ms"

# The daemon killed: systemd starts it again, and the application reclaims within the grace.
in_session tester tavlin --start unlimited >/dev/null
old=$(in_box systemctl show -p MainPID --value $unit.service)
box_kill KILL "$old"
new_daemon() { local p; p=$(in_box systemctl show -p MainPID --value $unit.service); [[ $p != 0 && $p != "$old" ]]; }
check "the daemon SIGKILLed comes back" wait_for 10 new_daemon
# The grace would keep the masks anyway for a while: the sign of the reclaim is the
# application connected to the new daemon.
reclaimed() { local p; p=$(in_box systemctl show -p MainPID --value $unit.service); contains "$(in_box ss -xpH state established)" "pid=$p,"; }
check "the application connects again and reclaims" wait_for 10 reclaimed
check "sleep stays off" targets_are masked-runtime
check "the session still runs" in_session tester tavlin --status

# systemctl stop of the service: given back before it exits. The socket stops with it, or the
# application, whose session goes on, would start the daemon again at once and reclaim.
in_box systemctl stop $unit.socket $unit.service 2>/dev/null
check "systemctl stop gave sleep back" targets_are free
in_box systemctl start $unit.socket
in_session tester tavlin --stop >/dev/null 2>&1

# A record of an earlier boot is given back at once, with no grace (20 s).
in_session tester tavlin --start unlimited >/dev/null
check "a session before the boot change" targets_are masked-runtime
# Both killed at once leave the record behind; it then names another boot before systemd
# starts the daemon again, a second later.
old=$(in_box systemctl show -p MainPID --value $unit.service)
box_kill KILL "$old" "$(app_pid)"
in_box sh -c 'cat /proc/sys/kernel/random/uuid | tr -d "\n" >/var/lib/tavlin/app.tavlin.power.session'
killed=$(now_ms)
check "the record of the old boot is given back at once, not after the grace" wait_for 10 targets_are free
echo "figure: restart after a crash to a record of another boot given back: $(($(now_ms) - killed)) ms"

# An administrator's unit file for sleep.target beats a runtime mask: the switch-off fails and
# leaves none of its masks.
in_box sh -c 'printf "[Unit]\nDescription=Sleep, the administrator'"'"'s\n" >/etc/systemd/system/sleep.target && systemctl daemon-reload'
status=0; in_session tester tavlin --start unlimited >/dev/null 2>&1 || status=$?
check "with sleep.target in /etc the closed-lid session is refused (status $status)" [ "$status" != 0 ]
masked=0
for target in "${sleep_targets[@]}"; do
    [[ $(in_box systemctl is-enabled "$target" 2>/dev/null) == masked-runtime ]] && masked=1
done
check "no mask of ours is left" [ $masked = 0 ]
in_session tester tavlin --stop >/dev/null 2>&1
in_box sh -c 'rm /etc/systemd/system/sleep.target && systemctl daemon-reload'

# A second session on the seat, not the active one: its user's Tavlin is refused.
in_box useradd -m other
in_box systemd-run -q --unit=session-of-other -p PAMName=login -p User=other \
    -p Environment=XDG_SEAT=seat0 -p Environment=XDG_SESSION_CLASS=user sleep infinity
wait_for 10 seat_user_is other || fail "no session for other"
# The seat has no terminals, so the newest session took it; switch back as a user would.
in_box loginctl activate "$(in_box loginctl show-user tester -p Sessions --value | awk '{print $1}')"
check "tester's session is the active one again" wait_for 10 seat_user_is tester
status=0; in_box setpriv --reuid=other --regid=other --init-groups env -i PATH=/usr/bin:/bin HOME=/home/other \
    DISPLAY=:9 DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus-other sh -c \
    'dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --fork --nopidfile >/dev/null && tavlin --start unlimited' \
    >/dev/null 2>&1 || status=$?
check "the inactive session's user gets no closed-lid session (status $status)" [ $status != 0 ]
check "and no mask" targets_are free

# The 1.x service, installed the old way, is found, and the helper removes it and nothing of ours.
in_box sh -c 'printf "[Service]\nExecStart=/usr/local/libexec/app.tavlin.power\n[Install]\nWantedBy=multi-user.target\n" \
    >/etc/systemd/system/app.tavlin.power.service && mkdir -p /usr/local/libexec && cp /bin/true /usr/local/libexec/app.tavlin.power &&
    systemctl daemon-reload && systemctl enable -q app.tavlin.power.service'
report=$(diagnose)
check "the report names the old service" contains "$report" 'legacy 1.x installed'
check "pkexec of the helper removes it" pkexec_as tester $helper remove-legacy-service
check "the old unit is gone" in_box test ! -e /etc/systemd/system/app.tavlin.power.service
check "and its tool" in_box test ! -e /usr/local/libexec/app.tavlin.power
check "and its enable link" in_box test ! -e /etc/systemd/system/multi-user.target.wants/app.tavlin.power.service
check "our units stay" in_box test -f /usr/lib/systemd/system/app.tavlin.power.service -a -f /usr/lib/systemd/system/app.tavlin.power.socket
check "the socket stays enabled" [ "$(in_box systemctl is-enabled $unit.socket)" = enabled ]
report=$(diagnose)
check "the report no longer names it" refused contains "$report" 'legacy'

# Sleep switched off elsewhere: the administrator's restore gives it back.
in_box systemctl --runtime mask -q "${sleep_targets[@]}"
check "pkexec of the helper restores sleep" pkexec_as tester $helper restore-sleep
check "every target is free again" targets_are free
# Disabling, and enabling again.
check "pkexec of the helper disables the service" pkexec_as tester $helper disable-service
check "the socket is disabled" [ "$(in_box systemctl is-enabled $unit.socket)" = disabled ]
check "and enabled again" pkexec_as tester $helper enable-service

# Removing the package during a session gives sleep back; purging removes the state.
in_session tester tavlin --start unlimited >/dev/null
check "a session before the removal" targets_are masked-runtime
check "dpkg -r removes the package" in_box dpkg -r tavlin
check "removing the package gave sleep back" targets_are free
check "and left no enabled socket behind" in_box test ! -e /etc/systemd/system/sockets.target.wants/$unit.socket
check "dpkg -P purges it" in_box dpkg -P tavlin
check "purging removed /var/lib/tavlin" in_box test ! -e /var/lib/tavlin

finish
