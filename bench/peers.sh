#!/usr/bin/env bash
# The core against its peers: `nelmo --replay`, libvterm (bench/vterm_replay.c), tmux and GNU
# screen each take the same six streams (plain text, a full-screen application's mix, a
# scrolling listing, and three that mirror real sessions: a shell with colour prompts, an editor
# scrolling a file, a process monitor), timed as whole processes, in shuffled order, ROUNDS
# times; the table shows medians in MB/s and the peak RSS, then nelmo's ratio to the best peer
# on each stream. Peers that are not installed are left out. Fails when a ratio is below
# GOAL (5.0) or nelmo's peak RSS above 4 MB.
# Usage: bench/peers.sh [BUILD] [MEGABYTES] [ROUNDS] [GOAL]     (BUILD: build/release)
set -euo pipefail
build=$(realpath "${1:-build/release}")
megabytes=${2:-50}
rounds=${3:-7}
goal=${4:-5.0}
work=$(mktemp -d)
socket="nelmo-peers-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

nelmo=$build/nelmo
[[ -x $nelmo && -x $build/bench/make_stream ]] ||
    { echo "build the release preset first (cmake --build --preset release)" >&2; exit 2; }
streams=(plain mix scroll shell editor monitor)
for s in "${streams[@]}"; do "$build/bench/make_stream" "$s" "$megabytes" "$work/$s"; done

programs=(nelmo)
[[ -x $build/bench/vterm_replay ]] && programs+=(libvterm)
command -v tmux >/dev/null && programs+=(tmux)
command -v screen >/dev/null && programs+=(screen)
gnu_time=$(command -v /usr/bin/time || true)

# Runs a command; prints "seconds peak_kilobytes" (the peak is "-" without GNU time).
timed() {
    local t0=$EPOCHREALTIME rss=-
    if [[ -n $gnu_time ]]; then
        "$gnu_time" -f %M -o "$work/rss" "$@" >/dev/null
        rss=$(tail -1 "$work/rss")
    else
        "$@" >/dev/null
    fi
    echo "$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }') $rss"
}

# tmux runs as a server: timed from the start of the server until the stream's cat has ended
# in an 80x24 pane, the peak RSS read from the server before it is stopped.
run_tmux() {
    local t0=$EPOCHREALTIME pid rss
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 \
        "cat '$1'; tmux -L '$socket' wait-for -S done; exec sleep 60"
    pid=$(tmux -L "$socket" display -p '#{pid}')
    tmux -L "$socket" wait-for done
    local t1=$EPOCHREALTIME
    rss=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
    tmux -L "$socket" kill-server
    echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') $rss"
}

run_one() {
    local program=$1 file=$2
    case $program in
    nelmo) timed "$nelmo" --replay "$file" ;;
    libvterm) timed "$build/bench/vterm_replay" "$file" ;;
    screen) SCREENDIR=$work/screens timed screen -c /dev/null -D -m -S "$socket" cat "$file" ;;
    tmux) run_tmux "$file" ;;
    esac
}

mkdir -m 700 "$work/screens"
for ((round = 1; round <= rounds; round++)); do
    jobs=()
    for p in "${programs[@]}"; do for s in "${streams[@]}"; do jobs+=("$p $s"); done; done
    while read -r p s; do
        read -r seconds rss < <(run_one "$p" "$work/$s")
        echo "$p $s $seconds $rss" >>"$work/results"
    done < <(printf '%s\n' "${jobs[@]}" | shuf)
    echo "round $round of $rounds done" >&2
done

awk -v mb="$megabytes" -v order="${programs[*]}" -v names="${streams[*]}" -v goal="$goal" '
function median(list,   n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{ times[$1, $2] = times[$1, $2] " " $3; if ($4 != "-" && $4 > peak[$1]) peak[$1] = $4; if ($4 == "-") nopeak[$1] = 1 }
END {
    m = split(names, streams, " ")
    n = split(order, programs, " ")
    printf "| %d MB, median of rounds |", mb
    for (k = 1; k <= m; k++) printf " %s MB/s |", streams[k]
    printf " peak RSS |\n|---|"
    for (k = 1; k <= m; k++) printf "---:|"
    printf "---:|\n"
    for (i = 1; i <= n; i++) {
        p = programs[i]
        printf "| %s |", p
        for (k = 1; k <= m; k++) {
            rate[p, k] = mb / median(times[p, streams[k]])
            printf " %.1f |", rate[p, k]
        }
        if (nopeak[p]) printf " - |\n"; else printf " %.1f MB |\n", peak[p] / 1024
    }
    failed = 0
    printf "\nnelmo against the best peer:"
    for (k = 1; k <= m; k++) {
        best = 0
        for (i = 2; i <= n; i++) if (rate[programs[i], k] > best) { best = rate[programs[i], k]; who = programs[i] }
        if (best == 0) continue
        ratio = rate["nelmo", k] / best
        printf " %s %.2f (%s)", streams[k], ratio, who
        if (ratio < goal) failed = 1
    }
    printf "\n"
    if (!nopeak["nelmo"] && peak["nelmo"] > 4096) { printf "nelmo peak RSS above 4 MB\n"; failed = 1 }
    if (failed) { printf "FAIL: below the goal (ratios of %s, peak RSS of 4 MB)\n", goal; exit 1 }
    print "goals met"
}' "$work/results"
