#!/usr/bin/env bash
# The replay streams its input: an endless FILE keeps running in the memory it started with
# instead of being read whole (under a memory limit, except in a sanitizer build, whose shadow
# memory a limit would refuse).
set -uo pipefail
nelmo=$1
limit=unlimited
# grep reads all of ldd's output: with -q it could stop early and, under pipefail, ldd's SIGPIPE
# would read as "no sanitizer".
ldd "$nelmo" | grep libasan >/dev/null || limit=200000
(
  ulimit -v "$limit"
  exec "$nelmo" --replay /dev/zero > /dev/null
) &
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null; }
sleep 0.5
first=$(rss)
sleep 1
last=$(rss)
if [ -z "$last" ]; then
  wait "$pid"
  echo "the replay of /dev/zero ended with status $?" >&2
  exit 1
fi
[ $((last - first)) -le 1024 ] || { echo "RSS grew from ${first} kB to ${last} kB" >&2; exit 1; }
