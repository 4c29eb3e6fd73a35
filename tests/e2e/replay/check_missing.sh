#!/usr/bin/env bash
# A FILE that cannot be opened or read ends the replay with status 2, one line on stderr and
# no screen.
set -uo pipefail
nelmo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for file in /nonexistent/capture "$work"; do
  "$nelmo" --replay "$file" > "$work/out" 2> "$work/err"
  status=$?
  [ "$status" -eq 2 ] || { echo "$file: exit status $status, expected 2" >&2; exit 1; }
  [ "$(wc -l < "$work/err")" -eq 1 ] || { echo "$file: expected one line:" >&2; cat "$work/err" >&2; exit 1; }
  grep -q "cannot read $file" "$work/err" || { cat "$work/err" >&2; exit 1; }
  [ ! -s "$work/out" ] || { echo "$file: a screen was printed" >&2; exit 1; }
done
