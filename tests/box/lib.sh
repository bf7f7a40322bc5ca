# Helpers for tests that run inside a box (box.sh): sourced, never run. A test calls
# box_boot once; the box is stopped when the test exits, whatever the outcome.

box_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/box.sh
box_name=
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# check DESCRIPTION COMMAND...: the command's success is the check's.
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
finish() {
    if ((failures)); then
        echo "$failures check(s) failed; the box's journal ends:" >&2
        in_box journalctl -b --no-pager -n 40 >&2
        exit 1
    fi
    echo "all checks passed"
}
# A client that went away must fail its check, not end the test.
trap '' PIPE

# box_boot NAME [DIR]...: boots a box in which each DIR is seen at its own path.
box_boot() {
    # A machine where the box cannot boot fails the test loudly: the checks below are the only
    # ones against a real init.
    if [[ $(id -u) -ne 0 ]]; then echo "FAIL: the box tests need root" >&2; exit 1; fi
    box_name="$1-$$"
    shift
    local dirs=() d
    for d in "$@"; do dirs+=("$(realpath "$d")"); done
    set -- "${dirs[@]}"
    trap 'bash "$box_script" stop "$box_name"' EXIT
    if ! bash "$box_script" start "$box_name" "$@" >/dev/null; then
        echo "FAIL: the box did not boot (see above); no test against a real systemd ran" >&2
        exit 1
    fi
}

# In the box, as root.
in_box() { bash "$box_script" run "$box_name" "$@"; }
# In the box, as USER, outside any session.
as_user() { local user=$1; shift; in_box setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"; }

# Polls COMMAND (run here) until it succeeds, for at most SECONDS: for outcomes that come from
# other processes, never for a time the product fixes.
wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Makes USER the one active session of seat0, through PAM and logind as a login would.
box_session() {
    local user=$1
    in_box id -u "$user" >/dev/null 2>&1 || in_box useradd -m "$user"
    in_box systemd-run -q --unit="session-of-$user" -p PAMName=login -p User="$user" \
        -p Environment=XDG_SEAT=seat0 -p Environment=XDG_SESSION_CLASS=user sleep infinity
    wait_for 10 seat_user_is "$user" || fail "no active seat0 session for $user"
}

seat_user_is() {
    local session
    session=$(in_box loginctl show-seat seat0 -p ActiveSession --value 2>/dev/null) || return 1
    [[ -n $session ]] && [[ $(in_box loginctl show-session "$session" -p Name --value) == "$1" ]]
}

sleep_targets=(sleep.target suspend.target hibernate.target hybrid-sleep.target suspend-then-hibernate.target)

# Every sleep target masked at runtime (STATE masked-runtime) or none (STATE free).
targets_are() {
    local target state
    for target in "${sleep_targets[@]}"; do
        state=$(in_box systemctl is-enabled "$target" 2>/dev/null || true)
        if [[ $1 == masked-runtime ]]; then [[ $state == masked-runtime ]] || return 1
        else [[ $state != masked* ]] || return 1; fi
    done
}

# Protocol clients held open across steps: client_open ID USER EXECUTABLE starts the probe
# client (tests/daemon/PowerProbe.cpp) in the box as USER; client_say ID LINE sends one line;
# both leave the client's answer in $reply. client_close ID ends it.
declare -A client_in client_out
client_dir=$(mktemp -d)
client_open() {
    local id=$1 user=$2 exe=$3
    mkfifo "$client_dir/$id.in" "$client_dir/$id.out"
    as_user "$user" "$exe" /run/app.tavlin.power.sock <"$client_dir/$id.in" >"$client_dir/$id.out" 2>/dev/null &
    local in out
    exec {in}>"$client_dir/$id.in" {out}<"$client_dir/$id.out"
    client_in[$id]=$in client_out[$id]=$out
    read -r -t 20 reply <&"$out" || reply=silent
}
client_say() {
    echo "$2" >&"${client_in[$1]}"
    read -r -t 20 reply <&"${client_out[$1]}" || reply=silent
}
client_close() {
    local id=$1
    local in=${client_in[$id]} out=${client_out[$id]}
    exec {in}>&- {out}<&-
    rm -f "$client_dir/$id.in" "$client_dir/$id.out"
    unset "client_in[$id]" "client_out[$id]"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs a command as USER inside USER's logind session (its scope's cgroup), with the session's
# display and bus: what a program started from that desktop would be.
session_env() {
    local user=$1 uid
    uid=$(in_box id -u "$user")
    echo env -i PATH=/usr/bin:/bin HOME="/home/$user" USER="$user" LANG=C.UTF-8 \
        XDG_RUNTIME_DIR="/run/user/$uid" DISPLAY=:9 DBUS_SESSION_BUS_ADDRESS="unix:path=/tmp/bus-$user"
}
in_session() {
    local user=$1; shift
    local session scope uid dir
    session=$(in_box loginctl show-user "$user" -p Sessions --value | awk '{print $1}')
    scope=$(in_box loginctl show-session "$session" -p Scope --value)
    uid=$(in_box id -u "$user")
    # The scope's cgroup in every hierarchy that has it: logind reads the unified one, and
    # on a hybrid layout the named one holds the tree too.
    local slice=user.slice/user-$uid.slice/$scope hierarchy dirs=()
    # logind makes the scope a moment after the session is active.
    wait_for 10 in_box sh -c "test -e /sys/fs/cgroup/unified/$slice || test -e /sys/fs/cgroup/$slice" ||
        fail "no cgroup for $user's session"
    for hierarchy in /sys/fs/cgroup/unified /sys/fs/cgroup/systemd /sys/fs/cgroup; do
        in_box test -e "$hierarchy/$slice/cgroup.procs" && dirs+=("$hierarchy/$slice")
    done
    dir=${dirs[*]}
    # shellcheck disable=SC2046
    in_box sh -c 'for d in $0; do echo $$ >"$d/cgroup.procs" || exit 1; done; exec "$@"' "$dir" \
        setpriv --reuid="$user" --regid="$user" --init-groups -- $(session_env "$user") "$@"
}
# Gives USER's session a display (Xvfb) and a session bus, as a desktop login would.
# -noreset: a server that resets when its last client leaves turns away one that connects then.
session_desktop() {
    local user=$1
    in_session "$user" sh -c 'Xvfb :9 -nolisten tcp -noreset >/dev/null 2>&1 &
        dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --fork --nopidfile >/dev/null' ||
        fail "no session bus for $user"
    wait_for 10 in_box test -S /tmp/.X11-unix/X9 || fail "no display for $user"
}

# Signals processes of the box by id; never 0 or a negative id, which would signal a group.
box_kill() {
    local signal=$1 pid; shift
    for pid in "$@"; do
        [[ $pid =~ ^[1-9][0-9]*$ ]] || { fail "no process to signal ($pid)"; continue; }
        in_box kill "-$signal" "$pid"
    done
}
# TEXT contains PATTERN (extended regular expression).
contains() { grep -qE -- "$2" <<<"$1"; }
# COMMAND fails.
refused() { ! "$@" >/dev/null 2>&1; }
