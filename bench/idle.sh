#!/usr/bin/env bash
# Idle cost: nelmo with its default shell, nothing happening, in a tmux pane. Reads the
# process's CPU time and its wake-ups from /proc over a span (20 s by default) and fails above
# 0.05% of one CPU or 2 wake-ups a second (the status clock needs about one).
# Usage: bench/idle.sh [NELMO] [SECONDS]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
span=${2:-20}
socket="nelmo-idle-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 \
    "cd $work && SHELL=/bin/sh PS1='idle-ready\$ ' $nelmo"
pid=
for _ in $(seq 200); do
    pane=$(tmux -L "$socket" list-panes -F '#{pane_pid}')
    if [[ $(cat "/proc/$pane/comm" 2>/dev/null) == nelmo ]]; then pid=$pane; else
        pid=$(pgrep -P "$pane" -x nelmo || true); fi
    [[ -n $pid ]] && tmux -L "$socket" capture-pane -p | grep -q 'idle-ready\|Press any key' && break
    sleep 0.05
done
[[ -n $pid ]] || { echo "nelmo did not start" >&2; exit 1; }
if tmux -L "$socket" capture-pane -p | grep -q 'Press any key'; then
    tmux -L "$socket" send-keys -l $'\033OP'
fi
sleep 1 # let start-up settle before measuring

# CPU time in nanoseconds (schedstat) and wake-ups (each sleep that ends is a voluntary switch).
cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
cpu_before=$(cpu_ns)
wakes_before=$(switches)
sleep "$span"
cpu_after=$(cpu_ns)
wakes_after=$(switches)
percent=$(awk -v t=$((cpu_after - cpu_before)) -v s="$span" 'BEGIN { printf "%.4f", 100 * t / 1e9 / s }')
per_second=$(awk -v w=$((wakes_after - wakes_before)) -v s="$span" 'BEGIN { printf "%.2f", w / s }')
echo "idle over ${span} s: ${percent}% of one CPU, ${per_second} wake-ups a second"
awk -v p="$percent" -v w="$per_second" 'BEGIN { exit !(p < 0.05 && w <= 2) }' ||
    { echo "FAIL: above 0.05% or 2 wake-ups a second" >&2; exit 1; }
