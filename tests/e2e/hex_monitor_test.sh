#!/usr/bin/env bash
# The hex monitor in the real binary: `hex_monitor_test.sh CASE NELMO`. COM1 is a host script
# on the program line that sends raw bytes; the monitor opens with Ctrl-] Ctrl-X over the
# terminal screen and shows each run of bytes with its direction, in hex and ASCII.
set -euo pipefail

source "$(dirname "$0")/lib.sh" hex_monitor "$@"

quit() {
    keys C-] F8
    wait_until "nelmo to end" shows PANE-DONE
}

cd "$work"
case $case_name in
both_directions)
    cat >host.sh <<'HOST'
stty raw -echo
printf 'host-ready\r\n'
head -c 1 >/dev/null
printf '\033[2J'
exec sleep 600
HOST
    start_pane 100 30 "$nelmo" --com1 "exec:sh host.sh"
    answer_notice
    wait_until "the host" shows host-ready
    raw_keys "k"
    wait_until "the host's clear screen" hides host-ready
    keys C-] C-x
    wait_until "the monitor" shows "HEX MONITOR"
    shows_match ' TX 6b  .*k$' || fail "the key sent is not shown as TX 6b"
    shows_match ' RX 1b 5b 32 4a  .*\.\[2J$' || fail "ESC [ 2 J is not shown as RX 1b 5b 32 4a"
    shows_match '^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9][0-9][0-9] RX 68 6f 73 74' ||
        fail "the host's first run has no time"
    keys Escape
    wait_until "the terminal screen" hides "HEX MONITOR"
    quit
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
