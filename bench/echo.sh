#!/usr/bin/env bash
# Keystroke echo: a key written to the user's side of the pseudo-terminal until its echo through
# the shell is painted there, for nelmo (on its default shell line) beside tmux and a bare
# shell, taking turns key by key with idle gaps between the keys (bench/pty_latency.py echo).
# Prints the median, 90th and 99th percentile, worst and best in ms, and the machine's load,
# which the figures follow. Fails when nelmo's 99th percentile is above GOAL ms (2.0).
# Usage: bench/echo.sh [NELMO] [KEYS] [GOAL]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
exec python3 "$(dirname "$0")/pty_latency.py" echo --nelmo "$nelmo" --samples "${2:-400}" \
    --goal "${3:-2.0}" --goal-of p99
