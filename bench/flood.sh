#!/usr/bin/env bash
# Flood: `cat` of the scrolling listing (bench/make_stream scroll, 50 MB) in nelmo's default
# shell, timed until a marker after it is on the screen, against the same `cat` in a tmux pane
# alone, over interleaved rounds (nine by default; the order of the runs turns each round, so a
# change in the machine's load falls on all alike). Each round also times the floor: the same
# `cat` in bench/discard_terminal, a terminal that reads the shell's output and shows none of
# it, so its ratio is what the writer and the kernel allow on this machine. Prints each round,
# the median of the rounds' ratios and of nelmo's writes to its terminal a second during the
# flood (each paint is one); then checks the screen's last lines and, in fresh terminals, how
# soon the quit key (Ctrl-] F8) ends one in the middle of a flood.
# Fails when the median ratio is above GOAL (default 0.6), the median writes above 60 a second,
# or any quit takes longer than 0.1 s.
# Usage: bench/flood.sh [NELMO] [MEGABYTES] [ROUNDS] [GOAL] [QUITS]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
rounds=${3:-9}
goal=${4:-0.6}
quits=${5:-3}
make_stream=$(dirname "$nelmo")/bench/make_stream
discard=$(dirname "$nelmo")/bench/discard_terminal
socket="nelmo-flood-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

[[ -x $make_stream && -x $discard ]] || { echo "no $make_stream or $discard: build the release preset" >&2; exit 2; }
"$make_stream" scroll "$megabytes" "$work/flood.txt"
# The last three whole lines, as the screen must show them above the marker (a pane's text
# has no trailing blanks).
tail -n 4 "$work/flood.txt" | head -n 3 | tr -d '\r' | sed 's/ *$//' >"$work/last_lines"

source "$(dirname "$0")/lib.sh"

# Seconds from the command until the marker is on the screen; with a PID, also that process's
# writes a second and the share of one CPU it used, from 0.2 s in (when the command's keys have
# gone to the shell) to the end.
# Each run clears the screen first, so the marker of the run before cannot end the wait.
run() {
    local window=$1 pid=${2:-} start=$SECONDS t0 t1 w0=0 w1=0 c0=0 c1=0
    tmux -L "$socket" send-keys -t "$window" "clear" Enter
    until ! pane "$window" | grep -q FLOOD-DONE; do sleep 0.02; done
    t0=$EPOCHREALTIME
    tmux -L "$socket" send-keys -t "$window" "cat $work/flood.txt; echo FLOOD''-DONE" Enter
    if [[ -n $pid ]]; then
        sleep 0.2
        w0=$(writes "$pid")
        c0=$(cpu_ns "$pid")
        t1=$EPOCHREALTIME
    fi
    until pane "$window" | grep -q FLOOD-DONE; do
        ((SECONDS - start < 600)) || { echo "timed out" >&2; exit 1; }
        sleep 0.02
    done
    local end=$EPOCHREALTIME
    if [[ -n $pid ]]; then
        w1=$(writes "$pid")
        c1=$(cpu_ns "$pid")
    fi
    awk -v a="$t0" -v b="$end" -v c="${t1:-0}" -v w=$((w1 - w0)) -v n=$((c1 - c0)) \
        'BEGIN { printf "%.3f", b - a; if (c > 0) printf " %.0f %.2f", w / (b - c), n / 1e9 / (b - c); print "" }'
}

start_nelmo() {
    tmux -L "$socket" new-window -t flood -n "$1" \
        "cd $work && SHELL=/bin/sh PS1='flood-ready\$ ' exec $nelmo"
    wait_past_notice "flood:$1" flood-ready
}

writes() { awk '/^syscw/ { print $2 }' "/proc/$1/io"; }
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
# When the process of that number started, nothing once it has ended (a zombie has ended): on a
# busy machine a number is soon taken again, so a process is the same only with the same start.
started_at() { awk '$3 != "Z" { print $22 }' "/proc/$1/stat" 2>/dev/null || true; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

tmux -L "$socket" -f /dev/null new-session -d -s flood -x 100 -y 30 -n plain \
    "cd $work && PS1='flood-ready\$ ' exec /bin/sh"
wait_past_notice flood:plain flood-ready
start_nelmo nelmo
pid=$(tmux -L "$socket" display -p -t flood:nelmo '#{pane_pid}')
tmux -L "$socket" new-window -t flood -n floor "cd $work && SHELL=/bin/sh PS1='flood-ready\$ ' exec $discard"
wait_past_notice flood:floor flood-ready

echo "round  tmux alone  nelmo   ratio  writes/s  nelmo's CPU    floor   ratio   (${megabytes} MB)"
: >"$work/rounds"
for round in $(seq "$rounds"); do
    case $((round % 3)) in
    1)
        plain=$(run flood:plain)
        read -r emulated paints cpu < <(run flood:nelmo "$pid")
        floor=$(run flood:floor)
        ;;
    2)
        read -r emulated paints cpu < <(run flood:nelmo "$pid")
        floor=$(run flood:floor)
        plain=$(run flood:plain)
        ;;
    0)
        floor=$(run flood:floor)
        plain=$(run flood:plain)
        read -r emulated paints cpu < <(run flood:nelmo "$pid")
        ;;
    esac
    ratio=$(awk -v a="$emulated" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')
    floor_ratio=$(awk -v a="$floor" -v b="$plain" 'BEGIN { printf "%.3f", a / b }')
    printf '%5d  %8.3f s  %6.3f s  %5.3f  %6d  %10.2f  %6.3f s  %5.3f\n' "$round" "$plain" \
        "$emulated" "$ratio" "$paints" "$cpu" "$floor" "$floor_ratio"
    echo "$plain $emulated $ratio $paints $cpu $floor $floor_ratio" >>"$work/rounds"
done
median_plain=$(awk '{ print $1 }' "$work/rounds" | median)
median_nelmo=$(awk '{ print $2 }' "$work/rounds" | median)
median_ratio=$(awk '{ print $3 }' "$work/rounds" | median)
median_paints=$(awk '{ print $4 }' "$work/rounds" | median)
median_cpu=$(awk '{ print $5 }' "$work/rounds" | median)
median_floor=$(awk '{ print $6 }' "$work/rounds" | median)
median_floor_ratio=$(awk '{ print $7 }' "$work/rounds" | median)
echo "median over ${rounds} rounds: tmux alone ${median_plain} s, nelmo ${median_nelmo} s," \
    "ratio ${median_ratio}, ${median_paints} writes a second, ${median_cpu} of one CPU;" \
    "floor ${median_floor} s, ratio ${median_floor_ratio}; load $(cut -d' ' -f1-3 /proc/loadavg)"
failed=0
grep -x -F -A2 -f <(head -n 1 "$work/last_lines") <(pane flood:nelmo) | head -n 3 |
    diff -q - "$work/last_lines" >/dev/null ||
    { echo "FAIL: the screen does not end with the file's last lines" >&2; pane flood:nelmo >&2; failed=1; }
tmux -L "$socket" kill-window -t flood:nelmo
tmux -L "$socket" kill-window -t flood:floor

# The quit key half a second into a flood, each time in a fresh terminal.
worst=0
for quit in $(seq "$quits"); do
    start_nelmo "quit$quit"
    pid=$(tmux -L "$socket" display -p -t "flood:quit$quit" '#{pane_pid}')
    started=$(started_at "$pid")
    tmux -L "$socket" send-keys -t "flood:quit$quit" "cat $work/flood.txt" Enter
    sleep 0.5
    t0=$EPOCHREALTIME
    tmux -L "$socket" send-keys -t "flood:quit$quit" C-] F8
    polls=0
    while [[ $(started_at "$pid") == "$started" ]] && ((polls++ < 2000)); do sleep 0.005; done
    quit_ms=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", 1000 * (b - a) }')
    if [[ $(started_at "$pid") == "$started" ]]; then
        echo "quit key during the flood: still running after ${quit_ms} ms" >&2
        tmux -L "$socket" kill-window -t "flood:quit$quit"
    else
        echo "quit key during the flood: ended after ${quit_ms} ms"
    fi
    ((quit_ms > worst)) && worst=$quit_ms
done

awk -v r="$median_ratio" -v g="$goal" 'BEGIN { exit !(r > g) }' &&
    { echo "FAIL: median ratio above ${goal}" >&2; failed=1; }
awk -v p="$median_paints" 'BEGIN { exit !(p > 60) }' &&
    { echo "FAIL: more than 60 writes a second" >&2; failed=1; }
((worst <= 100)) || { echo "FAIL: the quit key took longer than 0.1 s" >&2; failed=1; }
exit "$failed"
