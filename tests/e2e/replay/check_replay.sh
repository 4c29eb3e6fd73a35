#!/usr/bin/env bash
# Replays one case and compares the screen printed (and the bytes sent) with what it expects.
set -euo pipefail
nelmo=$1 cases=$2 name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A file of C escapes, its line breaks only for layout.
unescape() { printf -- "$(tr -d '\n' < "$1")"; }

if [ -f "$cases/$name.gen" ]; then
  bash "$cases/$name.gen" > "$work/input"
else
  unescape "$cases/$name.in" > "$work/input"
fi
args=()
if [ -f "$cases/$name.args" ]; then read -ra args < "$cases/$name.args"; fi

status=0
"$nelmo" --replay "$work/input" --sent "$work/sent" "${args[@]}" > "$work/screen" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit status $status" >&2
  exit 1
fi
diff -u "$cases/$name.screen" "$work/screen"
if [ -f "$cases/$name.sent" ]; then
  unescape "$cases/$name.sent" > "$work/expected_sent"
  cmp "$work/expected_sent" "$work/sent"
fi
