#!/usr/bin/env bash
# Flood: `cat` of a 50 MB text file in nelmo's default shell, timed until the end of the
# file and a marker are on the screen, against the same `cat` in a tmux pane alone.
# Usage: bench/flood.sh [NELMO] [MEGABYTES]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
socket="nelmo-flood-$$"
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

lines=$((megabytes * 1024 * 1024 / 64))
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++)
    printf "line %08d the quick brown fox jumps over the lazy dog 0123456\n", i }' >"$work/flood.txt"
last=$(printf 'line %08d' "$lines")

# Seconds from the command until the last line and the marker are both on the screen.
run() {
    local window=$1
    local start=$SECONDS
    local t0
    t0=$(date +%s.%N)
    tmux -L "$socket" send-keys -t "$window" "cat $work/flood.txt; echo FLOOD''-DONE" Enter
    until tmux -L "$socket" capture-pane -p -t "$window" | grep -q FLOOD-DONE; do
        ((SECONDS - start < 600)) || { echo "timed out" >&2; exit 1; }
        sleep 0.1
    done
    local t1
    t1=$(date +%s.%N)
    tmux -L "$socket" capture-pane -p -t "$window" | grep -q "$last" ||
        { echo "FAIL: the screen does not end with $last" >&2; tmux -L "$socket" capture-pane -p -t "$window" >&2; exit 1; }
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }'
}

# Waits for the prompt, answering the notice screen with one F1: a key sent again before the
# screen has changed would reach the shell.
wait_for() {
    local answered=0
    for _ in $(seq 400); do
        tmux -L "$socket" capture-pane -p -t "$1" | grep -q "$2" && return 0
        if tmux -L "$socket" capture-pane -p -t "$1" | grep -q 'Press any key'; then
            ((answered % 40 == 0)) && tmux -L "$socket" send-keys -t "$1" -l $'\033OP'
            answered=$((answered + 1))
        fi
        sleep 0.05
    done
    echo "no prompt in $1" >&2
    exit 1
}

tmux -L "$socket" -f /dev/null new-session -d -s flood -x 100 -y 30 -n plain \
    "cd $work && PS1='flood-ready\$ ' exec /bin/sh"
tmux -L "$socket" new-window -t flood -n nelmo \
    "cd $work && SHELL=/bin/sh PS1='flood-ready\$ ' exec $nelmo"
wait_for flood:plain flood-ready
wait_for flood:nelmo flood-ready

plain=$(run flood:plain)
echo "tmux alone: ${plain} s for ${megabytes} MB"
emulated=$(run flood:nelmo)
echo "nelmo:      ${emulated} s for ${megabytes} MB (the screen ends with $last)"
