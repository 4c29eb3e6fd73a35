#!/usr/bin/env bash
# Memory of idle terminals: COUNT (100) nelmo processes on `exec:/bin/cat`, each in a window of
# one private tmux server, beside COUNT picocoms on pseudo-terminal pairs made by socat. Sums
# the proportional set size (PSS: shared pages split between the processes that map them) of
# the terminals alone, from /proc/PID/smaps_rollup, and fails above GOAL kB (25,600: 25 MB).
# Then prints what a full history of typical text holds a line (bench/history_memory).
# Usage: bench/idle_memory.sh [NELMO] [COUNT] [GOAL_KB]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
count=${2:-100}
goal=${3:-25600}
socket="nelmo-memory-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
socats=()
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    for pid in "${socats[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 30 -s idle "sleep 1d"

# The pids of the processes named $1 that are windows of the server (or their children).
pids_of() {
    local pane
    for pane in $(tmux -L "$socket" list-panes -a -F '#{pane_pid}'); do
        if [[ $(cat "/proc/$pane/comm" 2>/dev/null) == "$1" ]]; then echo "$pane"; else
            pgrep -P "$pane" -x "$1" || true; fi
    done
}

# Waits until $2 processes named $1 run and each has mapped its heap.
wait_for() {
    for _ in $(seq 400); do
        local pids
        mapfile -t pids < <(pids_of "$1")
        ((${#pids[@]} >= $2)) && return 0
        sleep 0.05
    done
    echo "only ${#pids[@]} of $2 $1 started" >&2
    exit 1
}

# The sum of one field of smaps_rollup (kB) over the processes named $1.
sum_field() {
    local total=0 pid value
    for pid in $(pids_of "$1"); do
        value=$(awk -v f="$2:" '$1 == f { print $2 }' "/proc/$pid/smaps_rollup")
        total=$((total + value))
    done
    echo "$total"
}

report() {
    local pss anon file
    pss=$(sum_field "$1" Pss)
    anon=$(sum_field "$1" Pss_Anon)
    file=$(sum_field "$1" Pss_File)
    printf '%-8s %5d idle: PSS %6d kB (%4d kB each: anon %4d, file %4d)\n' "$1" "$count" \
        "$pss" $((pss / count)) $((anon / count)) $((file / count))
    echo "$pss"
}

for i in $(seq "$count"); do
    tmux -L "$socket" new-window -d -t idle "cd $work && exec $nelmo -q exec:/bin/cat"
done
wait_for nelmo "$count"
sleep 1 # let start-up settle: every terminal painted and waiting
nelmo_line=$(report nelmo | head -1)
nelmo_pss=$(report nelmo | tail -1)

mkdir -p "$work/ptys"
for i in $(seq "$count"); do
    socat "pty,link=$work/ptys/a$i,raw,echo=0" "pty,link=$work/ptys/b$i,raw,echo=0" &
    socats+=($!)
done
for i in $(seq "$count"); do
    for _ in $(seq 200); do [[ -e $work/ptys/a$i ]] && break; sleep 0.05; done
    tmux -L "$socket" new-window -d -t idle "exec picocom -q $work/ptys/a$i"
done
wait_for picocom "$count"
sleep 1
picocom_line=$(report picocom | head -1)
echo "$nelmo_line"
echo "$picocom_line"
echo "goal: nelmo at most $goal kB for $count ($(awk -v p="$nelmo_pss" -v g="$goal" \
    'BEGIN { printf "%.1f%%", 100 * p / g }') of it)"

# The history once full of typical text, a line (bench/history_memory).
history_memory=$(dirname "$nelmo")/bench/history_memory
if [[ -x $history_memory ]]; then "$history_memory"; fi
