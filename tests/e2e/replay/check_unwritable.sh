#!/usr/bin/env bash
# A screen that cannot be written (standard output on a full device) ends the replay with
# status 2 and one line on stderr that says why.
set -uo pipefail
nelmo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'hello' > "$work/capture"
"$nelmo" --replay "$work/capture" > /dev/full 2> "$work/err"
status=$?
[ "$status" -eq 2 ] || { echo "exit status $status, expected 2" >&2; exit 1; }
[ "$(wc -l < "$work/err")" -eq 1 ] || { echo "expected one line:" >&2; cat "$work/err" >&2; exit 1; }
grep -q "cannot write the screen: No space left on device" "$work/err" || { cat "$work/err" >&2; exit 1; }
