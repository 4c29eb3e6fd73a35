#!/usr/bin/env bash
# `posix_network_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# Network lines: refusals at start, ser2net in front of a socat pair, a scripted telnet
# server, hostile peers.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

# A TCP port of the loopback that nothing listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { [[ -n $(ss -Hltn "sport = :$1" 2>/dev/null) ]]; }

# ser2net on the loopback, in front of the device end of the pair: a raw accepter on
# $raw_port and an RFC 2217 one on $rfc_port. It stops by itself after two minutes.
ser2net_start() {
    command -v ser2net >/dev/null || exit 77
    : "${raw_port:=$(free_port)}" "${rfc_port:=$(free_port)}"
    cat >"$work/ser2net.yaml" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw_port
  connector: serialdev,$(readlink -f "$work/dev"),9600n81,local
  options:
    kickolduser: true
connection: &rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$rfc_port
  connector: serialdev,$(readlink -f "$work/dev"),9600n81,local
  options:
    kickolduser: true
YAML
    timeout 120 ser2net -n -u -c "$work/ser2net.yaml" >"$work/ser2net.log" 2>&1 &
    ser2net_pid=$!
    helpers+=("$ser2net_pid")
    wait_until "ser2net to listen" listening "$raw_port"
    wait_until "ser2net to listen" listening "$rfc_port"
}
ser2net_stop() {
    kill "$ser2net_pid"
    wait "$ser2net_pid" 2>/dev/null || true
}

# The scripted telnet server of the tests in MODE, its files in $work/telnet.
telnet_server() {
    command -v python3 >/dev/null || exit 77
    mkdir -p "$work/telnet"
    python3 "$(dirname "$0")/telnet_server.py" "$1" "$work/telnet" 2>"$work/telnet/errors" &
    helpers+=($!)
    wait_until "the telnet server" test -s "$work/telnet/port"
    telnet_port=$(cat "$work/telnet/port")
}

# The DTR values of the SET-CONTROL commands logged, in order (9 off, 8 on).
dtr_controls_are() {
    [[ $(grep -xE "sb 44 5 (8|9)" "$work/telnet/log" | awk '{ print $4 }' | xargs) == "$1" ]]
}
telnet_logged() { grep -qxF -- "$1" "$work/telnet/log"; }

# The hostile peer of the tests in MODE (line_peer.py), its files in $work/peer.
line_peer() {
    command -v python3 >/dev/null || exit 77
    rm -rf "$work/peer"
    mkdir -p "$work/peer"
    python3 "$(dirname "$0")/line_peer.py" "$1" "$work/peer" 2>"$work/peer.errors" &
    helpers+=($!)
    wait_until "the peer" test -s "$work/peer/port"
    peer_port=$(cat "$work/peer/port")
}

# SIGTERM ends nelmo within the time the test allows, with its status.
term_within() {
    local most_ms=$1 started ended_at
    started=$(date +%s%N)
    kill -TERM "$pid"
    wait_until "nelmo to end after SIGTERM" ended
    ended_at=$(date +%s%N)
    (((ended_at - started) / 1000000 <= most_ms)) ||
        fail "SIGTERM took $(((ended_at - started) / 1000000)) ms"
    expect_status 143
}
expect_logged() { wait_until "the server to log '$1'" telnet_logged "$1"; }

# A PARAMS.DAT of the built-in settings with bytes changed: OFFSET=HEX ...
settings_file() {
    start 100 30 --com1 "exec:exec sleep 600"
    answer_notice
    keys C-] F8
    wait_until "nelmo to end" ended
    local change
    for change in "$@"; do
        printf "\\x${change#*=}" | dd of="$settings/PARAMS.DAT" bs=1 seek=$((${change%=*})) conv=notrunc status=none
    done
}

case $case_name in
line_floods)
    # A peer that floods the line with what never displays a character (escape sequences on
    # a tcp: line, RFC 2217 notifications on an rfc2217: line): the quit key and SIGTERM still
    # end the program at once.
    for kind in tcp rfc2217; do
        for way in quit_within term_within; do
            [[ $kind == tcp ]] && line_peer sequences || line_peer modemstate
            start 100 30 --com1 "$kind:127.0.0.1:$peer_port"
            answer_notice
            wait_until "the flood" test -e "$work/peer/flowing"
            "$way" 1000
            expect_restored
        done
    done
    ;;
tcp_peer_reset)
    # A peer that sends 2000 bytes and resets the connection: the bytes are shown and CD
    # drops at once, the terminal does not spin, and the quit key ends it.
    line_peer reset
    start 100 30 --com1 "tcp:127.0.0.1:$peer_port"
    answer_notice
    touch "$work/peer/go"
    wait_until "the peer's reset" test -e "$work/peer/flowing"
    reset_at=$(date +%s%N)
    wait_until "the bytes before the reset" shows RESET-TAIL
    wait_until "CD to drop" hides " CD"
    handled_ms=$((($(date +%s%N) - reset_at) / 1000000))
    ((handled_ms <= 1000)) || fail "the reset was handled after $handled_ms ms"
    expect_no_spin "after the reset"
    quit_within 1000
    expect_restored
    ;;
network_refused)
    # Nothing listens, or the name is unknown: refused before the terminal is taken over.
    port=$(free_port)
    launch 100 30 --com1 "tcp:127.0.0.1:$port"
    expect_refusal "nelmo: tcp:127.0.0.1:$port: Connection refused"
    launch 100 30 --com1 "telnet:no-such-host.invalid:23"
    expect_refusal "nelmo: telnet:no-such-host.invalid:23: "
    ;;
network_slow_connect)
    # A listener whose queue is full never answers: Ctrl-C ends the wait at once, and
    # otherwise it ends with a refusal after the time-out.
    command -v python3 >/dev/null || exit 77
    python3 - "$work/slow" <<'PYTHON' &
import os, socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(0)
held = []
for _ in range(4):
    c = socket.socket()
    c.setblocking(False)
    c.connect_ex(s.getsockname())
    held.append(c)
time.sleep(0.5)
open(sys.argv[1] + ".tmp", "w").write(str(s.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(40)
PYTHON
    helpers+=($!)
    wait_until "the full listener" file_exists "$work/slow"
    port=$(cat "$work/slow")
    start 100 30 --com1 "tcp:127.0.0.1:$port"
    kill -INT "$pid"
    expect_restored
    expect_status 130
    launch 100 30 --com1 "rfc2217:127.0.0.1:$port"
    expect_refusal "nelmo: rfc2217:127.0.0.1:$port: no answer within 5 s"
    ;;
ser2net_raw)
    # Through ser2net's raw accepter: keys reach the far end, and 1 MB from the far end
    # reaches the printer intact in printer controller mode.
    device_pair
    ser2net_start
    start 100 30 --com1 "tcp:127.0.0.1:$raw_port" --printer "$work/printed"
    answer_notice
    wait_until "the connection's CD" shows "CD"
    typing_reaches hello "the far end"
    head -c 786432 /dev/urandom | base64 -w 76 | sed 's/$/\r/' >"$work/megabyte"
    { printf '\033[5i'; cat "$work/megabyte"; printf '\033[4iRAW-DONE\r\n'; } >"$work/far"
    wait_until "the end of the megabyte" shows RAW-DONE
    cmp -s "$work/megabyte" "$work/printed" ||
        fail "the printer got $(stat -c %s "$work/printed") bytes, not the $(stat -c %s "$work/megabyte") sent"
    ;;
ser2net_reconnect)
    # ser2net stops: CD drops; keys typed meanwhile reach the far end once, in order, when
    # it is back.
    device_pair
    ser2net_start
    start 100 30 --com1 "tcp:127.0.0.1:$raw_port"
    answer_notice
    wait_until "the connection's CD" shows "CD"
    ser2net_stop
    wait_until "CD to drop" hides "CD"
    keys a b c
    ser2net_start
    timeout "$limit" head -c 3 "$work/far" >"$work/received" ||
        fail "nothing arrived after the reconnection"
    [[ $(cat "$work/received") == abc ]] || fail "the far end got '$(cat "$work/received")'"
    wait_until "CD again" shows "CD"
    sleep 1
    timeout 1 cat "$work/far" >"$work/more" || true
    [[ ! -s $work/more ]] || fail "more arrived: $(od -c "$work/more")"
    ;;
ser2net_rfc2217)
    # The stored line parameters (4800 bit/s, two stop bits) reach the far port, again after
    # ser2net restarts; --baud pins the speed.
    device_pair
    ser2net_start
    settings_file 0x0E=01 0x9E=C7
    start 100 30 --com1 "rfc2217:127.0.0.1:$rfc_port"
    answer_notice
    wait_until "the stored speed at the far port" device_has 'speed 4800 baud'
    stty_of_device | grep -qw cstopb || fail "one stop bit at the far port: $(stty_of_device)"
    ser2net_stop
    stty -F "$work/dev" 9600 -cstopb
    ser2net_start
    wait_until "the speed again after the reconnection" device_has 'speed 4800 baud'
    printf 'FROM-FAR-PORT\r\n' >"$work/far"
    wait_until "bytes from the far port" shows FROM-FAR-PORT
    keys C-] F8
    expect_restored
    start 100 30 --com1 "rfc2217:127.0.0.1:$rfc_port" --baud 57600
    answer_notice
    wait_until "the pinned speed at the far port" device_has 'speed 57600 baud'
    ;;
telnet_negotiation)
    # The options of a terminal session agreed, unknown ones refused, the terminal type and
    # window size told, IAC undoubled on the way in and doubled on the way out.
    telnet_server terminal
    start 100 30 --com1 "telnet:127.0.0.1:$telnet_port"
    answer_notice
    wait_until "the server's text" shows TELNET-READY
    shows "IAC-IN[⌂]" || fail "the doubled IAC did not arrive as one byte"
    for item in "WILL 0" "DO 0" "WILL 3" "DO 3" "WILL 24" "WILL 31" "DO 1" "WONT 99" "DONT 98" \
        "sb 24 0 86 84 49 48 50" "sb 31 0 80 0 24"; do
        expect_logged "$item"
    done
    raw_keys $'\xc2\xa0' # U+00A0 in UTF-8, written as bytes so no locale is needed
    keys Enter
    expect_logged "data 13"
    grep -A1 -xF "data 255" "$work/telnet/log" | grep -qxF "data 13" ||
        fail "the IAC typed did not arrive as one byte: $(grep data "$work/telnet/log" | xargs)"
    ! grep -qxF "data 0" "$work/telnet/log" || fail "a NUL after CR in binary mode"
    ;;
rfc2217_notifications)
    # The far port's modem lines on the status line, a parity error marked, the break key as
    # SET-CONTROL.
    telnet_server comport
    settings_file 0x0F=01 0x1B=01
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --baud 19200 --format 7N1
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    expect_logged "sb 44 1 0 0 75 0"
    for item in "sb 44 2 7" "sb 44 3 1" "sb 44 4 1" "sb 44 5 8" "sb 44 5 11" "sb 44 10 30"; do
        expect_logged "$item"
    done
    wait_until "the modem lines" shows "DSR CTS CD"
    touch "$work/telnet/cd-drop"
    wait_until "CD to drop" shows_match 'DSR CTS *$\|DSR CTS  '
    touch "$work/telnet/parity"
    wait_until "the byte after the break" shows "Q"
    shows "▒Q" || fail "the byte with a parity error is not marked: $(screen | grep Q)"
    keys C-] F7
    expect_logged "sb 44 5 5"
    expect_logged "sb 44 5 6"
    ;;
rfc2217_baud_alone)
    # --baud alone means 8N1; --format gives data bits, parity and stop bits of its own.
    telnet_server comport
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --baud 19200
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    for item in "sb 44 1 0 0 75 0" "sb 44 2 8" "sb 44 3 1" "sb 44 4 1"; do
        expect_logged "$item"
    done
    ;;
rfc2217_format)
    telnet_server comport
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --format 7E2
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    for item in "sb 44 2 7" "sb 44 3 3" "sb 44 4 2"; do
        expect_logged "$item"
    done
    ;;
rfc2217_modem_lines)
    # DTR and RTS off and RTS/CTS flow control at the start, then the keys, as SET-CONTROL.
    telnet_server comport
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --dtr off --rts off --flow rtscts
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    for item in "sb 44 5 3" "sb 44 5 9" "sb 44 5 12"; do expect_logged "$item"; done
    ! telnet_logged "sb 44 5 8" || fail "DTR raised at the start"
    keys C-] C-d
    expect_logged "sb 44 5 8"
    wait_until "the notice of the lines" shows "DTR on  RTS off"
    keys C-] C-g
    expect_logged "sb 44 5 11"
    keys C-] C-p
    wait_until "the pulse to end" dtr_controls_are "9 8 9 8"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
