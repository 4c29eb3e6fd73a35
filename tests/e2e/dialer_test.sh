#!/usr/bin/env bash
# The Dialing Directory in the real binary: `dialer_test.sh CASE NELMO`. COM1 is a program that
# notes the time and value of every byte it receives; the test drives nelmo in a pane of a
# private tmux server and polls (never sleeps blindly) until what it expects is there.
set -euo pipefail

source "$(dirname "$0")/lib.sh" dialer "$@"

fail_details() {
    echo "--- received:"
    cat "$work/received" 2>/dev/null || true
}


# The bytes received so far, as text; CR shown as <CR>.
received_text() {
    local text="" code
    while read -r _ code; do
        if [[ $code == 0d ]]; then text+="<CR>"; else text+=$(printf "\\x$code"); fi
    done <"$work/received"
    printf '%s' "$text"
}
received_count() { [[ -s $work/received ]] && wc -l <"$work/received" || echo 0; }
has_received() { [[ $(received_count) -ge $1 ]]; }
# The time (seconds since the epoch) at which byte number $1 (from 1) arrived.
arrival() { sed -n "${1}p" "$work/received" | cut -d' ' -f1; }

# COM1: raw mode, no echo; each byte becomes a line "SECONDS.NANOSECONDS HEX". dd reads it
# as it comes, without touching the line settings (bash's own read would turn CR into LF).
cat >"$work/recorder.sh" <<'EOF'
stty raw -echo
printf 'recorder-ready\r\n'
while byte=$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' \n') && [[ -n $byte ]]; do
    printf '%s %s\n' "$(date +%s.%N)" "$byte" >>received
done
EOF

start() {
    start_pane 100 30 "$nelmo" --com1 "exec:bash $work/recorder.sh"
    wait_past_notice "the recorder" recorder-ready
}

f1=$'\033OP'
f4=$'\033OS'
f5=$'\033[15~'
ctrl_f9=$'\033[20;5~'

open_directory() {
    raw_keys "$ctrl_f9"
    wait_until "the dialing screen" shows "NELMO Dialing Directory"
}

case $case_name in
dial_and_hang_up)
    start
    [[ -s $settings/DIALER.DAT ]] || fail "no DIALER.DAT created"

    open_directory
    raw_keys "Work"
    keys Tab
    raw_keys "5551234"
    wait_until "the typed entry" shows "Work----------------ATDT5551234"
    raw_keys "$f1"
    wait_until "the dial command" has_received 12
    [[ $(received_text) == "ATDT5551234<CR>" ]] || fail "dialing sent '$(received_text)'"
    wait_until "the terminal screen back" hides "NELMO Dialing Directory"
    shows recorder-ready || fail "the terminal screen is not as it was"

    open_directory
    shows "Work----------------ATDT5551234" || fail "the edit did not stay in the directory"
    raw_keys "$f5"
    wait_until "the hang-up" has_received 20
    [[ $(received_text) == "ATDT5551234<CR>+++ATH0<CR>" ]] || fail "hang-up sent '$(received_text)'"
    wait_until "the hang-up message" shows "Phone line ON Hook (hang up)."
    # The terminal pauses 3.5 s; the peer stamps each byte when it reads it, and a loaded machine
    # can read the +++ late (a 3.36 s gap was seen under the full suite), so the floor only
    # tells a guard time from none.
    gap=$(awk -v a="$(arrival 15)" -v b="$(arrival 16)" 'BEGIN { print b - a }')
    awk -v g="$gap" 'BEGIN { exit !(g >= 3.0 && g < 10) }' ||
        fail "the wait between +++ and ATH0 was $gap s"

    raw_keys "$f4"
    wait_until "the store confirmation" shows "New Dialing Directory written to diskette."
    grep -qF "Work----------------ATDT5551234" "$settings/DIALER.DAT" || fail "the edit was not stored"
    [[ $(stat -c %s "$settings/DIALER.DAT") == 720 ]] || fail "DIALER.DAT is not 720 bytes"

    raw_keys $'\033'
    wait_until "the terminal screen back" hides "NELMO Dialing Directory"
    keys C-] F8
    wait_until "nelmo to end" shows PANE-DONE
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
