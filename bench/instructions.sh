#!/usr/bin/env bash
# Instructions a byte: `nelmo --replay` of a slice of each benchmark stream under callgrind
# (valgrind), the whole process counted and divided by the slice's bytes. Fails when a mix
# (every stream but plain text and the scrolling listing) takes more than LIMIT (20).
# Usage: bench/instructions.sh [BUILD] [MEGABYTES] [LIMIT]     (BUILD: build/release)
set -euo pipefail
build=$(realpath "${1:-build/release}")
megabytes=${2:-5}
limit=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
[[ -x $build/nelmo && -x $build/bench/make_stream ]] ||
    { echo "build the release preset first (cmake --build --preset release)" >&2; exit 2; }

failed=0
printf '| %d MB | instructions a byte |\n|---|---:|\n' "$megabytes"
for s in plain mix scroll shell editor monitor; do
    "$build/bench/make_stream" "$s" "$megabytes" "$work/$s"
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$build/nelmo" --replay "$work/$s" \
        >/dev/null 2>"$work/log"
    collected=$(awk '/Collected/ { print $4 }' "$work/log")
    per_byte=$(awk -v n="$collected" -v b="$(stat -c %s "$work/$s")" 'BEGIN { printf "%.1f", n / b }')
    printf '| %s | %s |\n' "$s" "$per_byte"
    case $s in plain | scroll) ;; *) awk -v p="$per_byte" -v l="$limit" 'BEGIN { exit !(p > l) }' && failed=1 ;; esac
done
((failed == 0)) || { echo "FAIL: a mix above $limit instructions a byte"; exit 1; }
