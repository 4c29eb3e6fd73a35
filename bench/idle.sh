#!/usr/bin/env bash
# Idle cost: nelmo with its default shell, nothing happening, in a tmux pane; first as it ships
# (the status line's clock shown), then with the clock off (SET UP B switch 7-3 cleared in its
# PARAMS.DAT). Each is measured from a second after the shell's prompt is on the screen (the
# start-up steps before it wait in short timed sleeps), over a span (20 s by default): the
# process's CPU time and its wake-ups, read from /proc.
# Fails above 0.05% of one CPU, above one wake-up for each second the clock shows (the span's
# seconds and one more, as the span's two ends may fall either side of a change), or above none
# without the clock.
# Usage: bench/idle.sh [NELMO] [SECONDS]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
span=${2:-20}
socket="nelmo-idle-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/lib.sh"

tmux -L "$socket" -f /dev/null new-session -d -s idle -x 100 -y 30 -n keep "exec sleep 100000"

# CPU time in nanoseconds (schedstat) and wake-ups (each sleep that ends is a voluntary switch).
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }

# Prints "PERCENT WAKEUPS" for a nelmo started in window $1, measured over the span.
measure() {
    tmux -L "$socket" new-window -t idle -n "$1" \
        "cd $work && SHELL=/bin/sh PS1='idle-ready\$ ' exec $nelmo"
    wait_past_notice "idle:$1" idle-ready
    local pid
    pid=$(tmux -L "$socket" display -p -t "idle:$1" '#{pane_pid}')
    sleep 1 # the first paint of the prompt and the clock settle
    local cpu_before wakes_before
    cpu_before=$(cpu_ns "$pid")
    wakes_before=$(switches "$pid")
    sleep "$span"
    awk -v t=$(($(cpu_ns "$pid") - cpu_before)) -v w=$(($(switches "$pid") - wakes_before)) \
        -v s="$span" 'BEGIN { printf "%.4f %d\n", 100 * t / 1e9 / s, w }'
    tmux -L "$socket" kill-window -t "idle:$1"
}

failed=0
read -r percent wakes < <(measure clock)
echo "clock shown: ${percent}% of one CPU, ${wakes} wake-ups in ${span} s"
awk -v p="$percent" 'BEGIN { exit !(p < 0.05) }' || { echo "FAIL: above 0.05%" >&2; failed=1; }
((wakes <= span + 1)) || { echo "FAIL: more than one wake-up a second" >&2; failed=1; }

# Switch 7-3 is the byte at 0x1A of the settings record the first start wrote.
params=$(find "$XDG_CONFIG_HOME" -iname params.dat | head -n 1)
[[ -n $params ]] || { echo "no PARAMS.DAT under $XDG_CONFIG_HOME" >&2; exit 1; }
printf '\0' | dd of="$params" bs=1 seek=$((0x1A)) conv=notrunc status=none
read -r percent wakes < <(measure quiet)
echo "clock off:   ${percent}% of one CPU, ${wakes} wake-ups in ${span} s"
awk -v p="$percent" 'BEGIN { exit !(p < 0.05) }' || { echo "FAIL: above 0.05%" >&2; failed=1; }
((wakes == 0)) || { echo "FAIL: woke without the clock" >&2; failed=1; }
exit "$failed"
