#!/usr/bin/env bash
# Capture: a 50 MB flood from an `exec:` program, timed from the key that starts it until its
# end marker is on the screen, once without capture and once captured to a file; the file must
# hold exactly the bytes that were sent, and the capture cost at most 10% over the plain flood.
# Usage: bench/capture.sh [NELMO] [MEGABYTES]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
socket="nelmo-capture-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

lines=$((megabytes * 1024 * 1024 / 64))
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++)
    printf "line %08d the quick brown fox jumps over the lazy dog 012345\r\n", i }' >"$work/flood.txt"

# The host: raw output, so the file goes out unchanged; each key clears the screen and starts
# one flood. The LF before it ends the line the capture skips.
cat >"$work/host.sh" <<HOST
stty raw -echo -opost
printf 'host-ready\r\n'
while key=\$(dd bs=1 count=1 2>/dev/null) && [ "\$key" != q ]; do
    [ "\$key" = g ] || continue
    printf '\033[2J\033[H\n'
    cat "$work/flood.txt"
    printf 'FLOOD''-DONE\r\n'
done
HOST

source "$(dirname "$0")/lib.sh"
wait_for() { wait_past_notice capture "$1" 2000; }

# Seconds from the key until the marker is on the screen.
flood() {
    local t0 t1
    t0=$(date +%s.%N)
    tmux -L "$socket" send-keys -t capture -l g
    while pane capture | grep -q FLOOD-DONE; do sleep 0.01; done
    until pane capture | grep -q FLOOD-DONE; do sleep 0.05; done
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.2f", b - a }'
}

tmux -L "$socket" -f /dev/null new-session -d -s capture -x 100 -y 30 \
    "cd $work && exec $nelmo --com1 'exec:sh $work/host.sh'"
wait_for host-ready

# One captured flood into $1: the dialog, the flood, Ctrl-F3; prints its seconds.
captured_flood() {
    tmux -L "$socket" send-keys -t capture C-] F3
    wait_for "Enter Name of the PC File to Receive"
    tmux -L "$socket" send-keys -t capture -l "$1"
    tmux -L "$socket" send-keys -t capture Enter
    wait_for RCV
    flood
    tmux -L "$socket" send-keys -t capture C-] F3
    for _ in $(seq 200); do pane capture | sed -n 25p | grep -q RCV || break; sleep 0.05; done
}

median() { sort -n | sed -n 2p; }

# The shared machine's noise is of the order of the difference measured: three rounds of each,
# alternating, and the medians compared, after a first flood that warms the caches.
flood >/dev/null
plain_runs=() capture_runs=()
size=$(stat -c %s "$work/flood.txt")
for round in 1 2 3; do
    plain_runs+=("$(flood)")
    capture_runs+=("$(captured_flood "cap$round.bin")")
    cmp -n "$size" "$work/flood.txt" "$work/cap$round.bin" ||
        { echo "FAIL: capture $round differs from the flood" >&2; exit 1; }
done
plain=$(printf '%s\n' "${plain_runs[@]}" | median)
captured=$(printf '%s\n' "${capture_runs[@]}" | median)
echo "without capture: ${plain_runs[*]} s, median ${plain} s for ${megabytes} MB"
echo "with capture:    ${capture_runs[*]} s, median ${captured} s for ${megabytes} MB"
echo "each capture holds the ${size} bytes sent, unchanged"
awk -v p="$plain" -v c="$captured" 'BEGIN {
    printf "capture costs %+.1f%%\n", (c / p - 1) * 100
    if (c > p * 1.10) { print "FAIL: more than 10% over the plain flood"; exit 1 } }'
tmux -L "$socket" send-keys -t capture -l q
