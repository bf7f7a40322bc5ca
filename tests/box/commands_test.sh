#!/usr/bin/env bash
# The command line of the installed package as scripts use it, under a real systemd, logind
# and polkit: back-to-back `tavlin --while` each run their command while the session before is
# still giving sleep back, the answers wait for the closed lid's outcome, --start and --while
# exit alike when the closed lid is not covered, and --pid outlives a running process.
set -uo pipefail
deb=$(realpath "$(ls "$1"/tavlin_*.deb | head -1)")
source "$(dirname "$0")/lib.sh"

box_boot commands "$(dirname "$deb")"
check "dpkg -i installs the package" in_box dpkg -i "$deb"
check "the manual page is installed" in_box test -s /usr/share/man/man1/tavlin.1.gz
box_session tester
session_desktop tester

# Malformed command lines start nothing, not even Tavlin itself.
for args in "--start=1h" "--stat" "--start 17m" "--start 1h extra" "--pid" "--pid 0"; do
    status=0
    # shellcheck disable=SC2086
    said=$(in_session tester tavlin $args 2>&1) || status=$?
    check "tavlin $args exits 2 (status $status)" [ $status = 2 ]
    check "with the usage line" contains "$said" '^Usage: tavlin '
done
check "and no Tavlin was started by them" refused in_box pgrep -u tester -x tavlin

# Enabling the service refused: the session runs without the closed lid, and --start and
# --while say so alike (the command runs).
in_box tee /etc/polkit-1/rules.d/50-tavlin-test.rules >/dev/null <<'RULE'
polkit.addRule(function(action, subject) {
    if (action.id == "app.tavlin.enable-service")
        return polkit.Result.NO;
});
RULE
status=0; started=$(in_session tester tavlin --start unlimited 2>&1) || status=$?
echo "$started"
check "--start with the enabling refused exits 4 (status $status)" [ $status = 4 ]
check "the session runs" in_session tester sh -c 'tavlin --status; [ $? = 4 ]'
in_session tester tavlin --stop >/dev/null
status=0; held=$(in_session tester tavlin --while sh -c 'echo ran' 2>&1) || status=$?
echo "$held"
check "--while in the same state exits 4 too (status $status)" [ $status = 4 ]
check "and ran its command" contains "$held" '^ran$'
check "nothing masked" targets_are free

# The administrator lets the user through: the first closed-lid start enables the service, and
# its answer comes once the closed lid is covered.
in_box tee /etc/polkit-1/rules.d/50-tavlin-test.rules >/dev/null <<'RULE'
polkit.addRule(function(action, subject) {
    if (action.id.indexOf("app.tavlin.") == 0 && subject.user == "tester" && subject.active && subject.local)
        return polkit.Result.YES;
});
RULE
check "tavlin --start enables the service and starts a closed-lid session" in_session tester tavlin --start unlimited
check "the closed lid is covered when --start answers" targets_are masked-runtime
check "tavlin --stop" in_session tester tavlin --stop

# Five back-to-back --while, as `tavlin --while make && tavlin --while make install` runs them:
# each one's session is still giving sleep back when the next one asks. Once as this box
# switches sleep, once as a laptop with a suspend hook does: the hook's unit keeps the sleep
# targets loaded, so that every switch makes the daemon reload the manager, and a generator
# makes each reload take 200 ms.
back_to_back() {
    local label=$1 runs ran ok=0 previous_end= i status begin end command_at figure
    runs=$(in_session tester sh -c '
        rm -f "$HOME/ran"
        for i in 1 2 3 4 5; do
            begin=$(date +%s%N)
            tavlin --while sh -c "echo \$(date +%s%N) $i >>\"\$HOME/ran\""; status=$?
            end=$(date +%s%N)
            echo "run $i status $status begin $begin end $end"
        done')
    echo "$runs"
    ran=$(in_box cat /home/tester/ran 2>/dev/null)
    while read -r _ i _ status _ begin _ end; do
        [[ $status == 0 ]] && grep -qE "^[0-9]+ $i$" <<<"$ran" && ok=$((ok + 1))
        command_at=$(awk -v i="$i" '$2 == i {print $1}' <<<"$ran")
        figure="$label, run $i: $(((end - begin) / 1000000)) ms in all"
        [[ -n $command_at ]] && figure+=", its command began $(((command_at - begin) / 1000000)) ms after tavlin did"
        [[ -n $previous_end ]] && figure+=", $(((begin - previous_end) / 1000000)) ms after the run before ended"
        echo "figure: $figure"
        previous_end=$end
    done <<<"$runs"
    echo "figure: $label: $ok of 5 back-to-back tavlin --while ran their command and exited 0"
    check "$label: five back-to-back --while each ran their command and exited 0" [ $ok = 5 ]
    check "$label: the commands ran in order" [ "$(awk '{print $2}' <<<"$ran" | tr '\n' ' ')" = "1 2 3 4 5 " ]
    check "$label: after the last, sleep is back" wait_for 10 targets_are free
    # How long a stop takes: a --stop right after a --while ended waits for that one's stop.
    local waited
    waited=$(in_session tester sh -c 'tavlin --while true; begin=$(date +%s%N); tavlin --stop; echo $((($(date +%s%N) - begin) / 1000000))')
    echo "figure: $label: tavlin --stop right after a tavlin --while ended (waits for its stop): $waited ms"
    in_session tester tavlin --start unlimited >/dev/null 2>&1
    local stopped
    stopped=$(now_ms)
    in_session tester tavlin --stop
    echo "figure: $label: tavlin --stop of a closed-lid session, switch-on included: $(($(now_ms) - stopped)) ms"
}
back_to_back "this box"
in_box mkdir -p /etc/systemd/system-generators
in_box sh -c 'printf "#!/bin/sh\nsleep 0.2\n" >/etc/systemd/system-generators/slow-reload &&
    chmod 755 /etc/systemd/system-generators/slow-reload &&
    printf "[Unit]\nDescription=A suspend hook\nAfter=%s\n[Service]\nExecStart=/bin/sleep infinity\n" "${*}" \
        >/etc/systemd/system/suspend-hook.service &&
    systemctl daemon-reload && systemctl start suspend-hook.service' sh "${sleep_targets[@]}"
check "the hook keeps the sleep targets loaded" \
    [ "$(in_box systemctl show -p LoadState --value sleep.target)" = loaded ]
back_to_back "slow reloads"

# --pid: a process that runs already is outlived; the masks stay until it ends.
in_session tester sh -c 'sleep 3 & exec tavlin --pid $!' &
pid_client=$!
check "--pid holds a closed-lid session while the process runs" wait_for 10 targets_are masked-runtime
wait "$pid_client"; status=$?
check "--pid exits 0 once the process ended (status $status)" [ $status = 0 ]
check "and sleep is back" wait_for 10 targets_are free
status=0; said=$(in_session tester tavlin --pid 999999 2>&1) || status=$?
check "--pid of no process exits 2 (status $status)" [ $status = 2 ]
check "and says so" contains "$said" '^tavlin: no process 999999$'

finish
