#!/usr/bin/env bash
# Flood with the session log: `cat` of the scrolling listing (bench/make_stream scroll) in
# nelmo's default shell, timed until a marker after it is on the screen, with --log and
# --log-timing and without, the best of three runs each in turn; then the log checked to hold
# the whole listing. Fails when the log makes the flood more than 5% slower.
# Usage: bench/log_flood.sh [NELMO] [MEGABYTES]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
make_stream=$(dirname "$nelmo")/bench/make_stream
socket="nelmo-log-flood-$$"
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

[[ -x $make_stream ]] || { echo "no $make_stream: build the release preset" >&2; exit 2; }
"$make_stream" scroll "$megabytes" "$work/flood.txt"

source "$(dirname "$0")/lib.sh"

# Seconds from the command until the marker is on the screen of window $1.
run() {
    local start=$SECONDS t0
    t0=$EPOCHREALTIME
    tmux -L "$socket" send-keys -t "$1" "cat $work/flood.txt; echo FLOOD''-DONE" Enter
    until pane "$1" | grep -q FLOOD-DONE; do
        ((SECONDS - start < 600)) || { echo "timed out" >&2; exit 1; }
        sleep 0.02
    done
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", b - a }'
}

# A fresh nelmo in window $1, with the options after it.
start_nelmo() {
    local name=$1
    shift
    tmux -L "$socket" kill-window -t "flood:$name" 2>/dev/null || true
    tmux -L "$socket" new-window -t flood -n "$name" \
        "cd $work && SHELL=/bin/sh PS1='flood-ready\$ ' exec $nelmo $*"
    wait_past_notice "flood:$name" flood-ready
}

quit_nelmo() {
    local pid
    pid=$(tmux -L "$socket" display -p -t "flood:$1" '#{pane_pid}')
    tmux -L "$socket" send-keys -t "flood:$1" C-] F8
    while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
}

tmux -L "$socket" -f /dev/null new-session -d -s flood -x 100 -y 30 -n idle "exec sleep 3600"
best_plain=999999 best_logged=999999
for round in 1 2 3; do
    start_nelmo plain
    t=$(run flood:plain)
    quit_nelmo plain
    best_plain=$(awk -v a="$t" -v b="$best_plain" 'BEGIN { print (a < b) ? a : b }')
    rm -f "$work/log.bin" "$work/timing.txt"
    start_nelmo logged --log log.bin --log-timing timing.txt
    t2=$(run flood:logged)
    quit_nelmo logged
    best_logged=$(awk -v a="$t2" -v b="$best_logged" 'BEGIN { print (a < b) ? a : b }')
    echo "round $round: ${t} s without the log, ${t2} s with it"
done
ratio=$(awk -v a="$best_logged" -v b="$best_plain" 'BEGIN { printf "%.3f", a / b }')
echo "best of three: ${best_plain} s without, ${best_logged} s with --log and --log-timing" \
    "(${megabytes} MB): ratio ${ratio}"
failed=0
grep -qF "$(tail -n 2 "$work/flood.txt" | head -n 1)" "$work/log.bin" ||
    { echo "FAIL: the log misses the end of the listing" >&2; failed=1; }
awk -v r="$ratio" 'BEGIN { exit !(r > 1.05) }' &&
    { echo "FAIL: more than 5% slower with the log" >&2; failed=1; }
exit "$failed"
