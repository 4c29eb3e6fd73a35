#!/usr/bin/env bash
# Soak: MEGABYTES of text through a live terminal in tmux while keys are typed, the window is
# resized and sent SIGWINCH, and the printer is a slow pipe fed by printer controller bursts
# in the text. RSS is sampled every second against its value after start-up; at the end the
# quit key is timed, and PROBES short floods are each quit at a random moment. Every run must
# leave the pane's terminal settings as they were.
# The history of lines scrolled off the top fills once up to its limit (160 bytes a line) and
# is flat from then on: the band allows for it.
# Usage: bench/soak.sh [NELMO] [MEGABYTES] [PROBES] [NELMO OPTIONS...]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
megabytes=${2:-500}
probes=${3:-10}
shift $(($# < 3 ? $# : 3))
options=("$@")
scrollback=10000
for ((i = 0; i + 1 < ${#options[@]}; i++)); do
    [[ ${options[i]} == --scrollback ]] && scrollback=${options[i + 1]}
done
history_kb=$((scrollback * 160 / 1024))
socket="nelmo-soak-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
helpers=()
cleanup() {
    for p in "${helpers[@]}"; do kill "$p" 2>/dev/null || true; done
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP

rss_limit_kb=1024
quit_limit_ms=200
burst_every_mb=25
burst_kb=32

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The text: numbered lines of 64 bytes, with a burst for the printer every so many MB (lines
# of 64 bytes too once the host's terminal has made their LF a CR LF).
make_flood() {
    awk -v mb="$1" -v every="$burst_every_mb" -v burst="$burst_kb" 'BEGIN {
        per_mb = 1024 * 1024 / 64
        for (i = 1; i <= mb * per_mb; i++) {
            printf "line %08d the quick brown fox jumps over the lazy dog 0123456\n", i
            if (i % (every * per_mb) == 0) {
                printf "\033[5i"
                for (j = 0; j < burst * 16; j++) printf "printed %08d %045d\n", j, 0
                printf "\033[4i"
            }
        }
    }' >"$work/flood.$1"
}

# 4 kB a second at most, kept in FILE to be counted; it ends when its input does.
slow_printer() {
    echo "|while [ \$(head -c 1024 | tee -a $1 | wc -c) -gt 0 ]; do sleep 0.25; done"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
pane() { tmux -L "$socket" "$@"; }
shows() { pane capture-pane -p -t "$1" | grep -qF -- "$2"; }

# Starts nelmo in window NAME with a host that floods FILE once Enter is typed and reads (and
# drops) the keys meanwhile; the pane records the terminal's settings before and after.
start() {
    local name=$1 file=$2
    # A background job of a shell without job control reads /dev/null unless told otherwise.
    local host="echo SOAK-READY; read x; stty -icanon -echo; exec 3<&0; cat <&3 >/dev/null & cat $file; echo; echo SOAK-DONE; exec sleep 600"
    cat >"$work/$name.sh" <<EOF
cd "$work"
stty -g >"$work/$name.before"
$(printf '%q ' "$nelmo" "${options[@]}" --com1 "exec:$host" --printer "$(slow_printer "$work/$name.printed")") 2>"$work/$name.err"
status=\$?
stty -g >"$work/$name.after"
echo \$status >"$work/$name.status"
exec sleep 600
EOF
    if pane has-session 2>/dev/null; then
        pane new-window -d -t soak -n "$name" "bash --noprofile --norc $work/$name.sh"
    else
        pane -f /dev/null new-session -d -s soak -x 100 -y 30 -n "$name" \
            "bash --noprofile --norc $work/$name.sh"
    fi
    local deadline=$((SECONDS + 30))
    until shows "soak:$name" "Press any key"; do
        ((SECONDS < deadline)) || fail "$name: no notice screen"
        sleep 0.05
    done
    pane send-keys -t "soak:$name" -l $'\033OP'
    until shows "soak:$name" SOAK-READY; do
        ((SECONDS < deadline)) || fail "$name: the host did not start"
        sleep 0.05
    done
    pid=$(pgrep -P "$(pane display -p -t "soak:$name" '#{pane_pid}')" -x nelmo)
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# Keys for the host, and resizes and SIGWINCH, until the window's nelmo ends.
disturb() {
    local name=$1 target=$2 i=0
    while kill -0 "$target" 2>/dev/null; do
        pane send-keys -t "soak:$name" -l "typed $i " 2>/dev/null || true
        if ((i % 5 == 0)); then
            pane resize-window -t "soak:$name" -x $((100 + i % 3)) -y $((30 + i % 2)) 2>/dev/null || true
            kill -WINCH "$target" 2>/dev/null || true
        fi
        i=$((i + 1))
        sleep 0.1
    done
}

# Milliseconds from the quit key until the alternate screen is left, then until the process
# is gone; checks the pane's terminal settings and modes afterwards.
quit_and_time() {
    local name=$1 target=$2 sent restored gone
    sent=$(now_ms)
    pane send-keys -t "soak:$name" C-] F8
    while [[ $(pane display -p -t "soak:$name" '#{alternate_on}') == 1 ]]; do
        (($(now_ms) - sent < 10000)) || fail "$name: the quit key did nothing"
        sleep 0.005
    done
    restored=$(now_ms)
    while kill -0 "$target" 2>/dev/null; do sleep 0.005; done
    gone=$(now_ms)
    local deadline=$((SECONDS + 10))
    until [[ -s $work/$name.status ]]; do
        ((SECONDS < deadline)) || fail "$name: no exit status"
        sleep 0.05
    done
    cmp -s "$work/$name.before" "$work/$name.after" || fail "$name: stty -g differs after the end"
    [[ $(pane display -p -t "soak:$name" '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
        fail "$name: alternate screen or hidden cursor left behind"
    [[ $(cat "$work/$name.status") == 0 ]] || fail "$name: exit status $(cat "$work/$name.status")"
    echo "$((restored - sent)) $((gone - sent))"
}

make_flood "$megabytes"
start main "$work/flood.$megabytes"
baseline=$(rss_kb "$pid")
highest=$baseline
lowest=$baseline
samples=0
pane send-keys -t soak:main Enter
disturb main "$pid" &
helpers+=($!)
started=$SECONDS
until shows soak:main SOAK-DONE; do
    rss=$(rss_kb "$pid")
    ((rss > highest)) && highest=$rss
    ((rss < lowest)) && lowest=$rss
    samples=$((samples + 1))
    ((SECONDS - started < 3600)) || fail "the flood did not end within an hour"
    sleep 1
done
seconds=$((SECONDS - started))
result=$(quit_and_time main "$pid")
read -r main_restored main_gone <<<"$result"
# Every burst reaches the printer, the last ones after the program has ended.
expected=$((megabytes / burst_every_mb * burst_kb * 1024))
printed_size() { stat -c %s "$work/main.printed" 2>/dev/null || echo 0; }
deadline=$((SECONDS + 120))
# The printer command has ended once it has read the end of its input.
while pgrep -f -- "tee -a $work/main.printed" >/dev/null && ((SECONDS < deadline)); do sleep 0.5; done
printed=$(printed_size)


make_flood 100
restored_times=()
gone_times=()
for n in $(seq "$probes"); do
    start "probe$n" "$work/flood.100"
    pane send-keys -t "soak:probe$n" Enter
    disturb "probe$n" "$pid" &
    helpers+=($!)
    sleep "$((RANDOM % 4 + 1)).$((RANDOM % 10))"
    shows "soak:probe$n" SOAK-DONE && fail "probe$n: the flood ended before the quit key"
    result=$(quit_and_time "probe$n" "$pid")
    read -r restored gone <<<"$result"
    restored_times+=("$restored")
    gone_times+=("$gone")
done

worst() { printf '%s\n' "$@" | sort -n | tail -1; }
worst_restored=$(worst "$main_restored" "${restored_times[@]}")
worst_gone=$(worst "$main_gone" "${gone_times[@]}")
printf '%-44s %s\n' \
    "nelmo options" "${options[*]:-(none)}" \
    "flood" "$megabytes MB in $seconds s, keys typed, resized, printer at 4 kB/s" \
    "printed" "$printed of $expected bytes" \
    "RSS after start-up" "$baseline kB" \
    "RSS over $samples samples, one a second" "$lowest .. $highest kB ($((highest - baseline)) kB above)" \
    "history's share (full)" "$history_kb kB" \
    "quit key to terminal restored, at the end" "$main_restored ms" \
    "quit key to terminal restored, $probes probes" "$(printf '%s ' "${restored_times[@]}")ms" \
    "quit key to process gone (worst)" "$worst_gone ms" \
    "terminal settings after every run" "as before (stty -g)"
((highest - baseline <= rss_limit_kb + history_kb && baseline - lowest <= rss_limit_kb)) ||
    fail "RSS left the 1 MB band around $baseline kB (and the history's $history_kb kB)"
((worst_restored <= quit_limit_ms)) || fail "the quit key took $worst_restored ms"
((printed == expected)) || fail "the printer got $printed of $expected bytes"
