#!/usr/bin/env bash
# A throw-away machine with a real systemd as PID 1 (journald, dbus-daemon, logind, polkitd),
# booted with systemd-nspawn over an overlay of this machine's own root: it sees every package
# and file installed here, and whatever it writes (dpkg -i, /etc, /run) stays in the overlay.
#
#   box.sh start NAME [DIR]...  boot with each DIR bound at its own path (the box's /tmp is
#                        its own); prints the box's PID 1 as seen from here
#   box.sh run NAME CMD  run a command inside as root; its exit status
#   box.sh stop NAME     power off and remove everything of NAME
#
# Needs root and systemd-nspawn (Debian package systemd-container).
set -euo pipefail

base=${TAVLIN_BOX_DIR:-/var/tmp/tavlin-box}

die() { echo "box: $*" >&2; exit 2; }

leader() {
    local f="$base/$1/nspawn.pid" npid child
    [[ -f $f ]] || return 1
    npid=$(<"$f")
    kill -0 "$npid" 2>/dev/null || return 1
    # nspawn's only child is the box's PID 1.
    child=$(awk '{print $1}' "/proc/$npid/task/$npid/children" 2>/dev/null)
    [[ -n $child ]] || return 1
    echo "$child"
}

start() {
    local name=$1 dir="$base/$1" pid state binds=() bind
    shift
    for bind in "$@"; do binds+=("--bind=$bind"); done
    [[ $(id -u) -eq 0 ]] || die "needs root"
    command -v systemd-nspawn >/dev/null || die "needs systemd-nspawn (package systemd-container)"
    [[ -e $dir ]] && stop "$name"
    # Boxes whose test was killed before it could stop them: their nspawn is gone.
    local other
    for other in "$base"/*/nspawn.pid; do
        [[ -f $other ]] && ! kill -0 "$(<"$other")" 2>/dev/null && stop "$(basename "$(dirname "$other")")"
    done
    mkdir -p "$dir"/{upper,work,root}
    mount -t overlay "tavlin-box-$name" -o "lowerdir=/,upperdir=$dir/upper,workdir=$dir/work" "$dir/root"
    # Journals keyed by the machine id would clash with this machine's.
    tr -d - </proc/sys/kernel/random/uuid >"$dir/root/etc/machine-id"
    # Its own network namespace: services of this machine that the box starts too (a database
    # on a fixed port, say) would otherwise clash with those of another box.
    setsid systemd-nspawn -D "$dir/root" --boot --console=pipe -M "tb-$name" --register=no --keep-unit --private-network "${binds[@]}" \
        >"$dir/console.log" 2>&1 </dev/null &
    echo $! >"$dir/nspawn.pid"
    for _ in $(seq 1 300); do
        if pid=$(leader "$name"); then
            state=$(nsenter -t "$pid" -a systemctl is-system-running 2>/dev/null || true)
            if [[ $state == running || $state == degraded ]]; then
                echo "$pid"
                return 0
            fi
        fi
        sleep 0.1
    done
    echo "box: $name did not come up; its console says:" >&2
    tail -n 30 "$dir/console.log" >&2 || true
    stop "$name"
    return 1
}

run() {
    local name=$1 pid; shift
    pid=$(leader "$name") || die "no box named $name is running"
    nsenter -t "$pid" -a -- "$@"
}

stop() {
    local dir="$base/$1" npid
    [[ -e $dir ]] || return 0
    if [[ -f $dir/nspawn.pid ]]; then
        npid=$(<"$dir/nspawn.pid")
        if kill -0 "$npid" 2>/dev/null; then
            kill -TERM "$npid" 2>/dev/null || true
            for _ in $(seq 1 100); do kill -0 "$npid" 2>/dev/null || break; sleep 0.1; done
            kill -KILL "$npid" 2>/dev/null || true
        fi
    fi
    umount "$dir/root" 2>/dev/null || umount -l "$dir/root" 2>/dev/null || true
    rm -rf "$dir"
}

cmd=${1:-}; shift || true
case $cmd in
start) (($# >= 1)) || die "start NAME [DIR]..."; start "$@" ;;
run) (($# >= 2)) || die "run NAME COMMAND..."; run "$@" ;;
stop) (($# == 1)) || die "stop NAME"; stop "$1" ;;
*) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
