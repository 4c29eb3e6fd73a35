#!/usr/bin/env bash
# The replay streams its input: an endless FILE under a memory limit keeps running in a few
# megabytes instead of being read whole.
set -uo pipefail
nelmo=$1
(
  ulimit -v 200000
  exec "$nelmo" --replay /dev/zero > /dev/null
) &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the replay of /dev/zero ended with status $?" >&2
  exit 1
fi
peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
[ "$peak" -le 8192 ] || { echo "peak RSS ${peak} kB while streaming /dev/zero" >&2; exit 1; }
