#!/usr/bin/env bash
# File transfers by lrzsz in the real binary: `zmodem_test.sh CASE NELMO`. The host runs sz, rz
# or their YMODEM and XMODEM kin on the line (a program, ser2net in front of a pseudo-terminal
# pair by raw TCP and by RFC 2217, the scripted telnet server); nelmo runs the other side,
# started by the host's ZMODEM header or by Ctrl-] Ctrl-R and Ctrl-] Ctrl-S. The files are
# compared byte for byte, and the terminal must answer a command afterwards.
set -euo pipefail

source "$(dirname "$0")/lib.sh" zmodem "$@"
limit=${NELMO_E2E_LIMIT:-60}
here=$(dirname "$(realpath "$0")")

command -v sz >/dev/null || exit 77

fail_details() {
    [[ -s $work/stderr ]] && { echo "--- nelmo's errors:"; cat "$work/stderr"; }
    for log in "$work"/*.status "$work"/*.err "$work/telnet/log" "$work/telnet/program.err"; do
        [[ -s $log ]] && { echo "--- $log:"; tr '\r' '\n' <"$log" | tail -20; }
    done
    return 0
}

# The host's files: a 10 MB one with every byte value, a small one and a text.
make_files() {
    mkdir -p "$1"
    head -c 10000000 /dev/urandom >"$1/big.bin"
    head -c 777 /dev/urandom >"$1/small.bin"
    printf 'line one\r\nline two\n\030**\030B00000000000000\r\n' >"$1/notes.txt"
}

# Every file of directory $1 is in $2, the same byte for byte.
same_files() {
    local file
    for file in "$1"/*; do
        cmp "$file" "$2/$(basename "$file")" ||
            fail "$(basename "$file") differs ($(stat -c %s "$file") / $(stat -c %s "$2/$(basename "$file")" 2>/dev/null) bytes)"
    done
}

start() {
    start_pane 100 30 "$nelmo" "$@"
    answer_notice
}

# The terminal answers a command typed to the host; once the host's program has ended, as
# what is typed before would go to it.
answers() {
    raw_keys 'echo ALIVE-$((6*7))'
    keys Enter
    wait_until "the host's answer" shows ALIVE-42
}

status_is() { [[ -s $work/$1 && $(cat "$work/$1") == "$2" ]]; }
status_set() { [[ -s $work/$1 ]]; }

# The send prompt, answered with the three files of host/ (nelmo runs in $work) by Tab
# completion.
send_by_tab() {
    wait_until "the send prompt" shows "Files:"
    raw_keys 'ho'
    keys Tab
    raw_keys 'bi'
    keys Tab
    raw_keys 'host/sm'
    keys Tab
    raw_keys 'host/not'
    keys Tab
    wait_until "the names completed" shows "Files: host/big.bin host/small.bin host/notes.txt"
    keys Enter
}

# ser2net on the loopback in front of the device end of a socat pair: raw TCP on $raw_port,
# RFC 2217 on $rfc_port; it stops by itself after two minutes.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { [[ -n $(ss -Hltn "sport = :$1" 2>/dev/null) ]]; }
ser2net_start() {
    command -v ser2net >/dev/null || exit 77
    command -v socat >/dev/null || exit 77
    socat pty,raw,echo=0,link="$work/dev" pty,raw,echo=0,link="$work/far" 2>"$work/socat.err" &
    helpers+=($!)
    wait_until "the device pair" test -e "$work/far"
    wait_until "the device pair" test -e "$work/dev"
    raw_port=$(free_port) rfc_port=$(free_port)
    cat >"$work/ser2net.yaml" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw_port
  connector: serialdev,$(readlink -f "$work/dev"),115200n81,local
connection: &rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$rfc_port
  connector: serialdev,$(readlink -f "$work/dev"),115200n81,local
YAML
    timeout 120 ser2net -n -u -c "$work/ser2net.yaml" >"$work/ser2net.err" 2>&1 &
    helpers+=($!)
    wait_until "ser2net to listen" listening "$raw_port"
    wait_until "ser2net to listen" listening "$rfc_port"
}

# On the far end of the pair: sz of the host's files, then rz into up/.
far_end_both_ways() {
    (
        cd "$work/host"
        sz -q big.bin small.bin notes.txt <"$work/far" >"$work/far" 2>"$work/sz.err"
        echo $? >"$work/sz.status"
        cd "$work/up"
        rz -q <"$work/far" >"$work/far" 2>"$work/rz.err"
        echo $? >"$work/rz.status"
    ) &
    helpers+=($!)
}

# Both ways across a network line $1: the host's sz starts the receive, its rz the send prompt.
network_both_ways() {
    make_files "$work/host"
    mkdir -p "$work/down" "$work/up"
    start --download-dir "$work/down" --com1 "$1"
    far_end_both_ways
    # The far end's rz follows its sz at once, and its send prompt may cover the receive's
    # result before it is seen: the end of sz tells the receive is over.
    wait_until "sz to end" status_is sz.status 0
    same_files "$work/host" "$work/down"
    send_by_tab
    wait_until "the end of the send" shows "ZMODEM send: complete"
    wait_until "rz to end" status_is rz.status 0
    same_files "$work/host" "$work/up"
}

# lrzsz's receivers empty their terminal's output as they end, and on a pseudo-terminal the
# last acknowledgement of a YMODEM or XMODEM send goes with it (a serial port has sent it by
# then): the host's receivers run behind a relay that corrupts nothing, on a socket of their
# own.
clean_relay="python3 $here/noisy_relay.py $work/relay.stats 1 0 1 0 1 --"

# The scripted telnet server running PROGRAM...; its port in $telnet_port.
telnet_program() {
    mkdir -p "$work/telnet"
    python3 "$here/telnet_server.py" program "$work/telnet" -- "$@" 2>"$work/telnet/errors" &
    helpers+=($!)
    wait_until "the telnet server" test -s "$work/telnet/port"
    telnet_port=$(cat "$work/telnet/port")
}

cd "$work"
case $case_name in
exec_receive)
    # sz on the program line starts the receive by its ZRQINIT.
    make_files host
    mkdir down
    start --download-dir "$work/down" --com1 "exec:cd host; sz -q big.bin small.bin notes.txt; echo \$? >$work/sz.status; exec sh"
    wait_until "the end of the receive" shows "ZMODEM receive: complete in $work/down"
    same_files host down
    wait_until "sz to end" status_is sz.status 0
    answers
    ;;
exec_send)
    # rz on the program line opens the send prompt by its ZRINIT.
    make_files host
    mkdir up
    start --com1 "exec:cd $work/up; rz -q; echo \$? >$work/rz.status; exec sh"
    send_by_tab
    wait_until "the end of the send" shows "ZMODEM send: complete"
    same_files host up
    wait_until "rz to end" status_is rz.status 0
    answers
    ;;
commands_without_auto_start)
    # With --zmodem-auto off the host's headers are only text; the commands start by hand.
    make_files host
    mkdir down up
    start --zmodem-auto off --download-dir "$work/down" --com1 "exec:cd host; sz -q small.bin notes.txt; cd $work/up; rz -q; echo \$? >$work/rz.status; exec sh"
    wait_until "sz's header as text" shows "B00000000000000"
    hides "ZMODEM" || fail "a transfer started by itself"
    keys C-] C-r
    wait_until "the end of the receive" shows "ZMODEM receive: complete"
    cmp host/small.bin down/small.bin || fail "small.bin differs"
    cmp host/notes.txt down/notes.txt || fail "notes.txt differs"
    wait_until "rz's header as text" shows "B01000000"
    keys C-] C-s
    wait_until "the send prompt" shows "Files:"
    raw_keys 'host/small.bin host/notes.txt'
    keys Enter
    wait_until "the end of the send" shows "ZMODEM send: complete"
    cmp host/small.bin up/small.bin || fail "small.bin differs on the way up"
    wait_until "rz to end" status_is rz.status 0
    answers
    ;;
cancel_receive)
    # The host's sz stops after 200 kB; Ctrl-C ends rz, sz is told and ends, and the terminal
    # goes on.
    make_files host
    mkdir down
    start --download-dir "$work/down" --com1 "exec:cd host; python3 $here/gated_relay.py from 200000 $work -- sz -q big.bin; echo \$? >$work/sz.status; exec sh"
    wait_until "the transfer window" shows "Ctrl-C or Ctrl-X cancels"
    wait_until "the host to stop in the middle" test -e held
    keys C-c
    wait_until "the cancel" shows "ZMODEM receive: cancelled"
    wait_until "sz to end" status_set sz.status
    status_is sz.status 0 && fail "sz ended as if the transfer were complete"
    answers
    ;;
quit_during_receive)
    # The quit key ends the program in the middle of a transfer too, and the protocol
    # program with it.
    make_files host
    mkdir down
    start --download-dir "$work/down" --com1 "exec:cd host; python3 $here/gated_relay.py from 200000 $work -- sz -q big.bin; exec sleep 600"
    wait_until "the transfer window" shows "Ctrl-C or Ctrl-X cancels"
    wait_until "the host to stop in the middle" test -e held
    keys C-] F8
    wait_until "nelmo to end" test -s "$work/status"
    [[ $(cat "$work/status") == 0 ]] || fail "exit status $(cat "$work/status")"
    receiving() { pgrep -x rz >/dev/null && pgrep -x rz | xargs -r -n1 sh -c 'readlink /proc/$0/cwd' | grep -qF "$work"; }
    wait_until "rz to end" eval '! receiving'
    ;;
cancel_send)
    # The host's rz takes 200 kB and no more; Ctrl-X ends sz, rz is told and ends.
    make_files host
    mkdir up
    start --com1 "exec:cd $work/up; python3 $here/gated_relay.py to 200000 $work -- rz -q; echo \$? >$work/rz.status; exec sh"
    wait_until "the send prompt" shows "Files:"
    raw_keys 'host/big.bin'
    keys Enter
    wait_until "the host to stop in the middle" test -e "$work/held"
    keys C-x
    touch "$work/release"
    wait_until "the cancel" shows "ZMODEM send: cancelled"
    wait_until "rz to end" status_set rz.status
    status_is rz.status 0 && fail "rz ended as if the transfer were complete"
    answers
    ;;
ser2net_tcp)
    ser2net_start
    network_both_ways "tcp:127.0.0.1:$raw_port"
    ;;
ser2net_rfc2217)
    ser2net_start
    network_both_ways "rfc2217:127.0.0.1:$rfc_port"
    ;;
telnet_receive)
    # Through telnet in binary mode: IAC doubled by the server, undone by nelmo.
    make_files host
    mkdir down
    cd host
    telnet_program sz -q big.bin small.bin notes.txt
    cd "$work"
    start --download-dir "$work/down" --com1 "telnet:127.0.0.1:$telnet_port"
    wait_until "the end of the receive" shows "ZMODEM receive: complete"
    same_files "$work/host" "$work/down"
    wait_until "sz to end" grep -qx "exit 0" "$work/telnet/log"
    ;;
telnet_send)
    make_files host
    mkdir up
    cd up
    telnet_program rz -q
    cd "$work"
    start --com1 "telnet:127.0.0.1:$telnet_port"
    send_by_tab
    wait_until "the end of the send" shows "ZMODEM send: complete"
    wait_until "rz to end" grep -qx "exit 0" "$work/telnet/log"
    same_files "$work/host" "$work/up"
    ;;
ymodem_batch)
    # YMODEM has no start of its own to see: both ways by hand, sb and rb by --protocol.
    make_files host
    rm host/big.bin
    head -c 300000 /dev/urandom >host/big.bin
    mkdir down up
    start --protocol ymodem --download-dir "$work/down" --com1 "exec:cd host; sb -q big.bin small.bin notes.txt; echo \$? >$work/sb.status; cd $work/up; $clean_relay rb -q; echo \$? >$work/rb.status; exec sh"
    keys C-] C-r
    wait_until "the end of the receive" shows "YMODEM receive: complete"
    same_files host down
    wait_until "sb to end" status_is sb.status 0
    keys C-] C-s
    wait_until "the send prompt" shows "YMODEM send"
    raw_keys 'host/big.bin host/small.bin host/notes.txt'
    keys Enter
    wait_until "the end of the send" shows "YMODEM send: complete"
    wait_until "rb to end" status_is rb.status 0
    same_files host up
    answers
    ;;
xmodem_1k)
    # XMODEM-1K by the configured commands: sx -k sends, rx receives under the name asked for.
    mkdir host down up
    head -c 100000 /dev/urandom >host/data.bin
    start --send-command 'sx -k' --receive-command 'rx -c' --download-dir "$work/down" --com1 "exec:cd host; sx -k -q data.bin; echo \$? >$work/sx.status; cd $work/up; $clean_relay rx -c -q data.bin; echo \$? >$work/rx.status; exec sh"
    keys C-] C-r
    wait_until "the name prompt" shows "File name:"
    raw_keys 'copy.bin'
    keys Enter
    wait_until "the end of the receive" shows "XMODEM receive: complete"
    wait_until "sx to end" status_is sx.status 0
    # XMODEM fills the last block out with SUB.
    cmp -n 100000 host/data.bin down/copy.bin || fail "copy.bin differs"
    [[ -z $(tail -c +100001 down/copy.bin | tr -d '\032') ]] || fail "more than padding after the data"
    keys C-] C-s
    wait_until "the send prompt" shows "XMODEM-1K send (sx -k)"
    raw_keys 'host/data.bin'
    keys Enter
    wait_until "the end of the send" shows "XMODEM-1K send: complete"
    wait_until "rx to end" status_is rx.status 0
    cmp -n 100000 host/data.bin up/data.bin || fail "data.bin differs on the way up"
    answers
    ;;
missing_program)
    # A program that is not there is named, with the package that has it; nothing else
    # happens.
    start --receive-command /nonexistent/rz --com1 "exec:exec sh"
    keys C-] C-r
    wait_until "the message" shows "rz: not found (it comes with the Debian package lrzsz"
    answers
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
keys C-] F8
wait_until "nelmo to end" shows PANE-DONE
