#!/usr/bin/env bash
# UTF-8 from a host of today against the same text in plain ASCII, through nelmo --replay:
# a stream of box drawing, accented words, typography and colour SGR (bench/make_stream utf8,
# 50 MB) and its ASCII twin (the same characters, each beyond ASCII as one ASCII byte), both
# replayed with --host linux, and the twin also without it; then plain ASCII text
# (make_stream plain) with and without --host linux. Medians of seven rounds, in CPU seconds
# and in million characters a second. Fails when the UTF-8 text takes more than 10% longer than
# its twin, or plain ASCII more than 5% longer with --host linux than without (the noise of a
# shared machine).
# Usage: bench/utf8.sh [NELMO] [MEGABYTES]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-50}
make_stream=$(dirname "$nelmo")/bench/make_stream
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

[[ -x $make_stream ]] || { echo "no $make_stream: build the release preset" >&2; exit 2; }
"$make_stream" utf8 "$megabytes" "$work/utf8.txt"
"$make_stream" utf8-ascii "$megabytes" "$work/ascii.txt"
"$make_stream" plain "$megabytes" "$work/plain.txt"
characters=$(wc -c <"$work/ascii.txt")

# CPU seconds (user and system) of one replay: on a machine shared with other work they vary
# far less than the time on the clock.
once() {
    local TIMEFORMAT='%3U %3S' spent
    spent=$({ time "$nelmo" --replay "$@" >/dev/null; } 2>&1)
    awk -v t="$spent" 'BEGIN { split(t, p, " "); printf "%.3f\n", p[1] + p[2] }'
}

median() {
    local runs=()
    for _ in 1 2 3 4 5 6 7; do runs+=("$(once "$@")"); done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 4p
}

utf8=$(median "$work/utf8.txt" --host linux)
twin=$(median "$work/ascii.txt" --host linux)
plain=$(median "$work/ascii.txt")
plain_linux=$(median "$work/plain.txt" --host linux)
plain_vt102=$(median "$work/plain.txt")

calc() { awk "BEGIN { print ($1) }"; }
rate() { calc "$characters / $1 / 1000000"; }
printf '%-36s %8.3f s %8.1f M characters/s\n' \
    "UTF-8 text, --host linux ($(wc -c <"$work/utf8.txt") bytes)" "$utf8" "$(rate "$utf8")" \
    "ASCII twin, --host linux ($characters bytes)" "$twin" "$(rate "$twin")" \
    "ASCII twin, --host vt102" "$plain" "$(rate "$plain")"
printf '%-36s %8.3f s\n' "plain ASCII (make_stream plain), --host linux" "$plain_linux" \
    "plain ASCII, --host vt102" "$plain_vt102"
printf 'UTF-8 against its twin: %+.1f%%; the twin with the preset against without: %+.1f%%\n' \
    "$(calc "($utf8 / $twin - 1) * 100")" "$(calc "($twin / $plain - 1) * 100")"

status=0
if (($(calc "$utf8 > $twin * 1.10"))); then
    echo "FAIL: the UTF-8 text takes more than 10% longer than the same text in ASCII" >&2
    status=1
fi
if (($(calc "$plain_linux > $plain_vt102 * 1.05"))); then
    echo "FAIL: plain ASCII is slower with --host linux" >&2
    status=1
fi
exit $status
