#!/usr/bin/env bash
# XMODEM against lrzsz in the real binary: `xmodem_test.sh CASE NELMO`. COM1 is sx or rx on the
# program line, alone or behind a relay that corrupts about 1% of the bytes both ways; the test
# drives the file dialog with keys in a pane of a private tmux server and compares the files
# byte for byte once "XMODEM Terminated" shows.
set -euo pipefail

source "$(dirname "$0")/lib.sh" xmodem "$@"
limit=${NELMO_E2E_LIMIT:-120}
relay="$(dirname "$(realpath "$0")")/noisy_relay.py"

fail_details() {
    [[ -s $work/stderr ]] && { echo "--- nelmo's errors:"; cat "$work/stderr"; }
    [[ -s $work/stats ]] && { echo "--- relay:"; cat "$work/stats"; }
    for log in "$work/stats.err" "$work/peer.err"; do
        [[ -s $log ]] && { echo "--- peer:"; tr '\r' '\n' <"$log" | tail -20; }
    done
    return 0
}

# A file of $1 bytes, not a multiple of 128, with every byte value in it.
make_file() {
    head -c "$1" /dev/urandom >"$2"
}

# $1 filled out to whole blocks with the byte $2 (octal), as XMODEM delivers it.
padded() {
    local size pad
    size=$(stat -c %s "$1")
    pad=$(((128 - size % 128) % 128))
    cat "$1"
    head -c "$pad" /dev/zero | tr '\0' "\\$2"
}

start() {
    start_pane 100 30 "$nelmo" --com1 "exec:$1"
    answer_notice
}

# The file dialog of Ctrl-F3 (receive) or Ctrl-F4 (transmit), answered with $2.
dialog() {
    keys C-] "$1"
    wait_until "the file name prompt" shows "(Hit ENTER to cancel"
    raw_keys "$2"
    keys Enter
}

transferred() {
    wait_until "the end of the transfer" shows "XMODEM Terminated"
    hides "XMODEM Cancelled" || fail "the transfer was cancelled"
}

# rx runs once, and the line stays up after it: a byte sent once rx has ended would start
# another rx, which empties received.bin. rx empties its terminal's queues as it ends, output
# too, and on a pseudo-terminal that can drop its own ACK of the EOT before the kernel has
# handed it to our side (about half the runs on a busy machine; through the noisy relay that
# ACK can be corrupted instead): then nothing answers the EOT any more, and it goes out again
# after the reply wait, ten times in all. The whole file is at rx by then, so the case goes on
# at the first EOT sent again instead of waiting out the tries. $1 is rx's log.
sent_to_rx() {
    wait_until "rx to end" grep -qs "Transfer complete" "$1"
    wait_until "the EOT answered or sent again" eot_answered_or_sent_again
    if shows "EOT Transmitted - Verified"; then
        wait_until "the end of the transfer" shows "XMODEM Terminated"
        hides "XMODEM Cancelled" || fail "the transfer was cancelled"
    else
        echo "rx's ACK of the EOT never arrived: the EOT went out again"
    fi
}
eot_answered_or_sent_again() {
    shows "EOT Transmitted - Verified" || shows_times "EOT Transmitted" 2
}

same_file() {
    cmp "$1" "$2" || fail "$2 differs from what was sent ($(stat -c %s "$1") / $(stat -c %s "$2") bytes)"
}

# Bytes were corrupted both ways, about 1% of all (the seeds are chosen so that the few replies
# meet the noise too), so the noisy case is no clean run.
noisy_enough() {
    local name relayed corrupted all=0 hit=0
    while read -r name relayed corrupted; do
        ((corrupted > 0)) || fail "nothing corrupted on the way $name the peer"
        all=$((all + relayed)) hit=$((hit + corrupted))
    done <"$work/stats"
    ((hit * 200 >= all && hit * 50 <= all)) || fail "$hit of $all bytes corrupted, not about 1%"
    echo "relay: $hit of $all bytes corrupted"
}

quit() {
    keys C-] F8
    wait_until "nelmo to end" shows PANE-DONE
}

cd "$work"
case $case_name in
receive_crc | receive_checksum)
    make_file 5000 sent.bin
    start "sh -c 'exec sx -X sent.bin 2>peer.err'"
    if [[ $case_name == receive_crc ]]; then letter=c mode=CRC; else letter=x mode=Checksum; fi
    dialog F3 "OUT.DAT=$letter"
    wait_until "the mode" shows "   -   $mode mode"
    transferred
    padded sent.bin 032 >expected.bin
    same_file expected.bin OUT.DAT
    quit
    ;;
transmit_crc | transmit_checksum)
    make_file 5000 IN.DAT
    if [[ $case_name == transmit_crc ]]; then crc=-c; else crc=; fi
    start "sh -c 'rx -X $crc received.bin 2>peer.err; exec sleep 600'"
    dialog F4 "IN.DAT=x"
    sent_to_rx peer.err
    padded IN.DAT 000 >expected.bin
    same_file expected.bin received.bin
    quit
    ;;
receive_noisy)
    make_file 4000 sent.bin
    start "python3 $relay $work/stats 21 0.01 1 0.01 8 -- sx -X sent.bin"
    dialog F3 "OUT.DAT=c"
    transferred
    padded sent.bin 032 >expected.bin
    same_file expected.bin OUT.DAT
    quit
    wait_until "the relay's count" test -s stats
    noisy_enough
    ;;
transmit_noisy)
    make_file 4000 IN.DAT
    start "sh -c 'python3 $relay $work/stats 20 0.01 8 0.01 1 -- rx -X -c received.bin; exec sleep 600'"
    dialog F4 "IN.DAT=x"
    sent_to_rx stats.err
    quit
    wait_until "the relay's count" test -s stats
    padded IN.DAT 000 >expected.bin
    same_file expected.bin received.bin
    noisy_enough
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
