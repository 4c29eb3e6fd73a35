#!/usr/bin/env bash
# Start: from just before the program is started on a fresh pseudo-terminal until its first
# screen is painted on the user's side: nelmo's notice screen, beside the shell prompt of a new
# tmux server and of a bare shell, a fresh process each round, in turns (bench/pty_latency.py
# start). Prints the median, 90th and 99th percentile, worst and best in ms, and the machine's
# load, which the figures follow. Fails when nelmo's median is above GOAL ms (5.0).
# Usage: bench/notice.sh [NELMO] [ROUNDS] [GOAL]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
exec python3 "$(dirname "$0")/pty_latency.py" start --nelmo "$nelmo" --rounds "${2:-20}" \
    --goal "${3:-5.0}" --goal-of median
