#!/usr/bin/env bash
# A FILE that cannot be read ends the replay with status 2 and one line on stderr.
set -uo pipefail
nelmo=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$nelmo" --replay /nonexistent/capture > /dev/null 2> "$err"
status=$?
[ "$status" -eq 2 ] || { echo "exit status $status, expected 2" >&2; exit 1; }
[ "$(wc -l < "$err")" -eq 1 ] || { echo "expected one line:" >&2; cat "$err" >&2; exit 1; }
grep -q "/nonexistent/capture" "$err"
