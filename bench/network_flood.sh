#!/usr/bin/env bash
# Network flood: a 50 MB text file from the far end of a socat pseudo-terminal pair through
# ser2net's raw accepter on the loopback (tcp: line), against the same file from `cat` on an
# exec: line, in the same run. ser2net hands on what it reads at once, in buffers as large as a
# pseudo-terminal gives (its defaults wait for characters at the line's speed). Each is timed until its last line and a marker are on the
# screen. Usage: bench/network_flood.sh [NELMO] [MEGABYTES]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
socket="nelmo-netflood-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
pids=()
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

lines=$((megabytes * 1024 * 1024 / 64))
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++)
    printf "line %08d the quick brown fox jumps over the lazy dog 0123456\r\n", i }' >"$work/flood.txt"
last=$(printf 'line %08d' "$lines")

socat pty,raw,echo=0,link="$work/dev" pty,raw,echo=0,link="$work/far" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -e $work/far ]] && break; sleep 0.05; done
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/ser2net.yaml" <<YAML
connection: &flood
  accepter: tcp,127.0.0.1,$port
  connector: serialdev,$(readlink -f "$work/dev"),115200n81,local
  options:
    chardelay: false
    dev-to-net-bufsize: 65536
YAML
timeout 900 ser2net -n -u -c "$work/ser2net.yaml" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -n $(ss -Hltn "sport = :$port") ]] && break; sleep 0.05; done

source "$(dirname "$0")/lib.sh"

# Seconds from START (a command run here) until the last line and the marker are on WINDOW.
timed() {
    local window=$1
    shift
    local t0 t1
    t0=$(date +%s.%N)
    "$@"
    until pane "$window" | grep -q FLOOD-DONE; do sleep 0.1; done
    t1=$(date +%s.%N)
    pane "$window" | grep -q "$last" ||
        { echo "FAIL: $window does not end with $last" >&2; pane "$window" >&2; exit 1; }
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }'
}

tmux -L "$socket" -f /dev/null new-session -d -s flood -x 100 -y 30 -n exec \
    "cd $work && exec $nelmo --com1 \"exec:PS1='flood-ready\\\$ ' exec /bin/sh\""
tmux -L "$socket" new-window -t flood -n tcp "cd $work && exec $nelmo --com1 tcp:127.0.0.1:$port"
wait_past_notice flood:exec flood-ready
wait_past_notice flood:tcp "ON LINE"
printf 'TCP-READY\r\n' >"$work/far"
wait_past_notice flood:tcp TCP-READY

send_to_program() { tmux -L "$socket" send-keys -t flood:exec "cat flood.txt; echo FLOOD''-DONE" Enter; }
send_from_far() { { cat "$work/flood.txt"; printf 'FLOOD-DONE\r\n'; } >"$work/far" & }

program=$(timed flood:exec send_to_program)
network=$(timed flood:tcp send_from_far)
awk -v p="$program" -v n="$network" -v mb="$megabytes" 'BEGIN {
    printf "exec: line          %6.2f s  %6.1f MB/s\n", p, mb / p
    printf "tcp: through ser2net %6.2f s  %6.1f MB/s  (%.0f%% of the exec: line)\n", n, mb / n, 100 * p / n }'
