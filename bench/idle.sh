#!/usr/bin/env bash
# Idle cost: nelmo with its default shell, nothing happening, in a tmux pane. Reads the
# process's CPU time from /proc/PID/stat over a span (20 s by default) and fails above 0.5%.
# Usage: bench/idle.sh [NELMO] [SECONDS]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
span=${2:-20}
socket="nelmo-idle-$$"
work=$(mktemp -d)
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

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(cpu_ticks)
sleep "$span"
after=$(cpu_ticks)
percent=$(awk -v t=$((after - before)) -v hz="$hz" -v s="$span" 'BEGIN { printf "%.3f", 100 * t / hz / s }')
echo "idle CPU over ${span} s: ${percent}% ($((after - before)) ticks of 1/${hz} s)"
awk -v p="$percent" 'BEGIN { exit !(p < 0.5) }' || { echo "FAIL: above 0.5%" >&2; exit 1; }
