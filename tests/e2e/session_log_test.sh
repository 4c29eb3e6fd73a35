#!/usr/bin/env bash
# The session log in the real binary: `session_log_test.sh CASE NELMO`. COM1 is a host script
# on the program line that sends its bytes raw (no newline translation) through tee, so the
# test knows exactly what the host sent, and waits between its parts for files the test
# creates; the test drives nelmo through SET UP, a capture and an XMODEM transfer meanwhile,
# then compares the log with what the host sent, byte for byte.
set -euo pipefail

source "$(dirname "$0")/lib.sh" session_log "$@"
limit=${NELMO_E2E_LIMIT:-60}

fail_details() {
    [[ -s $work/stderr ]] && { echo "--- nelmo's errors:"; cat "$work/stderr"; }
    [[ -s $work/sx.err ]] && { echo "--- sx:"; tr '\r' '\n' <"$work/sx.err" | tail -5; }
    [[ -e $work/got.bin ]] && { echo "--- the host read:"; od -c "$work/got.bin" | head -5; }
    return 0
}

# Waits in the host for the file $1 that the test creates.
host_waits() { echo "until [ -e $1 ]; do sleep 0.05; done"; }

# Every byte value once, NUL and DEL too, which the terminal drops and the log keeps.
all_bytes() { python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))'; }

quit() {
    keys C-] F8
    wait_until "nelmo to end" shows PANE-DONE
}

log_holds() { grep -qaF -- "$1" "$work/log.bin"; }
got_ends_with() { [[ $(tail -c "${#1}" "$work/got.bin" 2>/dev/null) == "$1" ]]; }

cd "$work"
case $case_name in
across_setup_capture_xmodem)
    command -v sx >/dev/null || exit 77
    head -c 3000 /dev/urandom >sent.bin
    all_bytes >all.bin
    cat >host.sh <<HOST
stty raw -echo
{
    printf 'first-part\r\n'
    $(host_waits go-setup)
    printf 'during-setup\r\n'
    $(host_waits go-capture)
    printf 'line-start\r\ncaptured-part\r\n'
    $(host_waits go-xmodem)
    sx -X sent.bin 2>sx.err
    cat all.bin
    printf '\r\nhost-done\r\n'
} | tee host.bytes
exec sleep 600
HOST
    start_pane 100 30 "$nelmo" --log log.bin --log-timing timing.txt --com1 "exec:sh host.sh"
    answer_notice
    wait_until "the host's first part" shows first-part

    keys C-F1
    wait_until "SET UP A" row_is 0 "NELMO SET UP A"
    touch go-setup
    wait_until "the log to hold what came during SET UP" log_holds during-setup
    keys Escape
    wait_until "the terminal screen" shows during-setup

    keys C-] F3
    wait_until "the receive prompt" shows "Enter Name of the PC File to Receive"
    raw_keys cap.txt
    keys Enter
    wait_until "RCV on the status line" shows RCV
    touch go-capture
    wait_until "the captured part" shows captured-part
    keys C-] F3
    wait_until "the capture to stop" hides RCV

    touch go-xmodem
    keys C-] F3
    wait_until "the file name prompt" shows "(Hit ENTER to cancel"
    raw_keys "OUT.DAT=c"
    keys Enter
    wait_until "the end of the transfer" shows "XMODEM Terminated"
    wait_until "the host's last part" shows host-done
    quit

    cmp <(head -c 3000 OUT.DAT) sent.bin || fail "the XMODEM transfer itself went wrong"
    # A capture starts at the first line start after its dialog.
    grep -qaF captured-part cap.txt || fail "the capture misses its part"
    # The log's first line is the header that scriptreplay skips.
    head -n 1 log.bin | grep -q '^nelmo session log' || fail "no header line: $(head -c 80 log.bin)"
    cmp <(tail -n +2 log.bin) host.bytes || fail "the log differs from what the host sent"
    size=$(stat -c %s host.bytes)
    scriptreplay -t timing.txt -d 1000 -m 0.01 log.bin >replayed </dev/null
    cmp <(head -c "$size" replayed) host.bytes || fail "scriptreplay plays other bytes"
    # scriptreplay ends with a line feed of its own.
    (($(stat -c %s replayed) == size + 1)) || fail "scriptreplay played $(stat -c %s replayed) bytes of $size"
    ;;
sent_kept_apart)
    printf 'earlier session\n' >log.bin
    cat >host.sh <<HOST
stty raw -echo
printf 'host-ready\r\n'
exec cat >got.bin
HOST
    start_pane 100 30 "$nelmo" --log log.bin --log-sent typed.bin --com1 "exec:sh host.sh"
    answer_notice
    wait_until "the host" shows host-ready
    raw_keys "typed words"
    keys Enter
    # A loaded machine may split the notice's key, whose tail then reaches the host too: what
    # the host read ends with the words, and the sent log holds just what it read.
    wait_until "the host to read the keys" got_ends_with $'typed words\r'
    quit
    cmp typed.bin got.bin || fail "the sent log is '$(od -c typed.bin)'"
    # Without a timing file the log is the received bytes alone, after what the file held.
    cmp log.bin <(printf 'earlier session\nhost-ready\r\n') || fail "the log is '$(od -c log.bin)'"
    ;;
text_log)
    cat >host.sh <<'HOST'
stty raw -echo
printf '\033[2J\033[Hfirst line\r\nsecond \033[1mbold\033[m line\r\n'
seq 40 | sed 's/$/\r/'
printf 'host-ready'
exec sleep 600
HOST
    start_pane 100 30 "$nelmo" --log-text text.log --timestamp iso --com1 "exec:sh host.sh"
    answer_notice
    wait_until "the host" shows host-ready
    quit
    stamp='\[[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\]'
    grep -Eqx "$stamp first line" text.log || fail "no first line: $(head -3 text.log)"
    grep -Eqx "$stamp second bold line" text.log || fail "no second line: $(head -3 text.log)"
    # Each line once, in order, the ones that scrolled off and the ones still on the screen;
    # the cursor's line, which no line feed ended, is not there.
    diff <(sed -E "s/^$stamp //" text.log) <(printf 'first line\nsecond bold line\n'; seq 40) ||
        fail "the text log's lines differ"
    ;;
full_disk)
    command -v unshare >/dev/null || exit 77
    unshare -m true 2>/dev/null || exit 77
    mkdir logs
    cat >host.sh <<'HOST'
stty raw -echo
{ seq 30000 | sed 's/$/\r/'; printf 'host-done\r\n'; } | tee host.bytes
exec cat
HOST
    # The log's own small disk, in a mount namespace of nelmo's own; the log is copied out
    # once nelmo has ended.
    start_pane 100 30 unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs logs &&
        "$0" --log logs/log.bin --com1 "exec:sh host.sh"; status=$?; cp logs/log.bin log.bin
        exit $status' "$nelmo"
    answer_notice
    wait_until "the notice of the full disk" shows "session log: cannot write logs/log.bin"
    wait_until "the host's last line" shows host-done
    raw_keys "still-going"
    wait_until "the terminal to go on" shows still-going
    quit
    [[ $(cat status) == 0 ]] || fail "nelmo ended with status $(cat status)"
    (($(grep -c 'session log: cannot write' stderr) + $(screen | grep -c 'session log: cannot write') == 1)) ||
        fail "the exit words do not tell the failure once"
    size=$(stat -c %s log.bin)
    ((size > 0 && size < $(stat -c %s host.bytes))) || fail "the log holds $size bytes"
    cmp -n "$size" log.bin host.bytes || fail "what the log holds differs from what the host sent"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
