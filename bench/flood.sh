#!/usr/bin/env bash
# Flood: `cat` of the scrolling listing (bench/make_stream scroll, 50 MB) in nelmo's default
# shell, timed until a marker after it is on the screen, against the same `cat` in a tmux pane
# alone; then the screen's last lines, nelmo's writes to its terminal a second during the flood
# (each paint is one), and how soon the quit key (Ctrl-] F8) ends it in the middle of a flood.
# Fails when nelmo takes longer than tmux alone, writes more than 60 times a second, or takes
# longer than 0.1 s to quit.
# Usage: bench/flood.sh [NELMO] [MEGABYTES]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
make_stream=$(dirname "$nelmo")/bench/make_stream
socket="nelmo-flood-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

[[ -x $make_stream ]] || { echo "no $make_stream: build the release preset" >&2; exit 2; }
"$make_stream" scroll "$megabytes" "$work/flood.txt"
# The last three whole lines, as the screen must show them above the marker.
tail -n 4 "$work/flood.txt" | head -n 3 | tr -d '\r' >"$work/last_lines"

source "$(dirname "$0")/lib.sh"

# Seconds from the command until the marker is on the screen; with a PID, also that process's
# writes a second from 0.2 s in (when the command's keys have gone to the shell) to the end.
run() {
    local window=$1 pid=${2:-} start=$SECONDS t0 t1 w0=0 w1=0
    t0=$EPOCHREALTIME
    tmux -L "$socket" send-keys -t "$window" "cat $work/flood.txt; echo FLOOD''-DONE" Enter
    if [[ -n $pid ]]; then
        sleep 0.2
        w0=$(writes "$pid")
        t1=$EPOCHREALTIME
    fi
    until pane "$window" | grep -q FLOOD-DONE; do
        ((SECONDS - start < 600)) || { echo "timed out" >&2; exit 1; }
        sleep 0.02
    done
    local end=$EPOCHREALTIME
    [[ -n $pid ]] && w1=$(writes "$pid")
    awk -v a="$t0" -v b="$end" -v c="${t1:-0}" -v w=$((w1 - w0)) \
        'BEGIN { printf "%.2f", b - a; if (c > 0) printf " %.0f", w / (b - c); print "" }'
}

start_nelmo() {
    tmux -L "$socket" new-window -t flood -n "$1" \
        "cd $work && SHELL=/bin/sh PS1='flood-ready\$ ' exec $nelmo"
    wait_past_notice "flood:$1" flood-ready
}

writes() { awk '/^syscw/ { print $2 }' "/proc/$1/io"; }

tmux -L "$socket" -f /dev/null new-session -d -s flood -x 100 -y 30 -n plain \
    "cd $work && PS1='flood-ready\$ ' exec /bin/sh"
wait_past_notice flood:plain flood-ready
start_nelmo nelmo
pid=$(tmux -L "$socket" display -p -t flood:nelmo '#{pane_pid}')

plain=$(run flood:plain)
echo "tmux alone: ${plain} s for ${megabytes} MB"
read -r emulated paints < <(run flood:nelmo "$pid")
echo "nelmo:      ${emulated} s for ${megabytes} MB"
ratio=$(awk -v a="$emulated" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')
echo "ratio to tmux alone: ${ratio}; writes to the terminal: ${paints} a second"
failed=0
grep -F -A2 -f <(head -n 1 "$work/last_lines") <(pane flood:nelmo) | head -n 3 |
    diff -q - "$work/last_lines" >/dev/null ||
    { echo "FAIL: the screen does not end with the file's last lines" >&2; pane flood:nelmo >&2; failed=1; }

# The quit key half a second into a second flood.
tmux -L "$socket" send-keys -t flood:nelmo "cat $work/flood.txt" Enter
sleep 0.5
t0=$EPOCHREALTIME
tmux -L "$socket" send-keys -t flood:nelmo C-] F8
while kill -0 "$pid" 2>/dev/null; do sleep 0.005; done
quit_ms=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", 1000 * (b - a) }')
echo "quit key during the flood: ended after ${quit_ms} ms"

awk -v r="$ratio" 'BEGIN { exit !(r > 1.0) }' && { echo "FAIL: slower than tmux alone" >&2; failed=1; }
((paints <= 60)) || { echo "FAIL: more than 60 writes a second" >&2; failed=1; }
((quit_ms <= 100)) || { echo "FAIL: the quit key took longer than 0.1 s" >&2; failed=1; }
exit "$failed"
