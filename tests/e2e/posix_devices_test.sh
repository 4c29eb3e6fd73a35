#!/usr/bin/env bash
# `posix_devices_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# Serial devices: one end of a socat pseudo-terminal pair, its settings, locks and loss.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

# The UUCP lock file of the device behind the link.
device_lock() {
    local name
    name=$(readlink -f "$work/dev")
    name=${name#/dev/}
    echo "$NELMO_LOCK_DIR/LCK..${name//\//_}"
}

case $case_name in
device_line_parameters)
    device_pair
    start 100 30 --com1 "$work/dev"
    answer_notice
    wait_until "the line parameters" device_has 'speed 300 baud'
    # A pseudo-terminal keeps 8 data bits and no parity whatever it is asked; speed and
    # stop bits it keeps.
    stty_of_device | grep -qw -- -cstopb || fail "two stop bits: $(stty_of_device)"
    stty_of_device | grep -qw inpck || fail "parity errors not checked: $(stty_of_device)"
    stty_of_device | grep -qw -- -ixon || fail "the driver does flow control: $(stty_of_device)"
    stty_of_device | grep -qw parmrk || fail "errors are not marked: $(stty_of_device)"
    stty_of_device | grep -qw clocal || fail "modem control lines in use: $(stty_of_device)"
    printf 'FROM-THE-DEVICE\r\n' >"$work/far"
    past_notice FROM-THE-DEVICE
    ;;
device_pinned_speed)
    device_pair
    start 100 30 --com1 "$work/dev" --baud 115200
    wait_until "the pinned speed" device_has 'speed 115200 baud'
    ;;
device_usual_command_line)
    # The line without an option, the speed by its letter, and no wait at the notice screen.
    device_pair
    start 100 30 -q -b 115200 "$work/dev"
    wait_until "the speed of -b" device_has 'speed 115200 baud'
    printf 'READY\r\n' >"$work/far"
    wait_until "the host's text without a key at the notice" shows READY
    typing_reaches ok "the device"
    ;;
device_profile)
    # A profile of the configuration file names the device and its options; the command line's
    # options win over it.
    device_pair
    mkdir -p "$settings"
    printf '# bench\nbaud = 300\n\n[bench]\nline = %s\nbaud = 57600\nquiet\n' "$work/dev" >"$settings/config"
    start 100 30 -b 115200 bench
    wait_until "the command line's speed" device_has 'speed 115200 baud'
    printf 'PROFILE-READY\r\n' >"$work/far"
    wait_until "the host's text without a key at the notice" shows PROFILE-READY
    ;;
device_typed_keys)
    device_pair
    start 100 30 --com1 "$work/dev"
    printf 'READY\r\n' >"$work/far"
    past_notice READY
    typing_reaches hello "the device"
    ;;
device_second_instance)
    device_pair
    start 100 30 --com1 "$work/dev"
    answer_notice
    wait_until "the line parameters" device_has 'speed 300 baud'
    set +e
    "$nelmo" --com1 "$work/dev" </dev/null >"$work/second.out" 2>"$work/second.err"
    status=$?
    set -e
    [[ $status == 1 ]] || fail "the second instance ended with $status"
    grep -qF "is in use by nelmo (process $pid)" "$work/second.err" ||
        fail "unclear refusal: $(cat "$work/second.err")"
    ;;
device_uucp_lock)
    # The lock file is named after the device itself, not the link the user gave, so a
    # program opening the device by its own name sees it; a lock whose process is gone is
    # taken over.
    device_pair
    lock=$(device_lock)
    sleep 600 &
    holder=$!
    helpers+=("$holder")
    wait_until "the holder to run" grep -qx sleep "/proc/$holder/comm"
    printf '%10d\n' "$holder" >"$lock"
    set +e
    "$nelmo" --com1 "$work/dev" </dev/null >"$work/refused.out" 2>"$work/refused.err"
    status=$?
    set -e
    [[ $status == 1 ]] || { rm -f "$lock"; fail "nelmo ended with $status despite $lock"; }
    grep -qF "is in use by sleep (process $holder)" "$work/refused.err" ||
        { rm -f "$lock"; fail "unclear refusal: $(cat "$work/refused.err")"; }
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    start 100 30 --com1 "$work/dev"
    answer_notice
    wait_until "the line parameters" device_has 'speed 300 baud'
    [[ $(tr -d ' \n' <"$lock") == "$pid" ]] || fail "the stale lock was not taken: $(cat "$lock")"
    keys C-] F8
    expect_restored
    [[ ! -e $lock ]] || fail "the lock stayed after the end"
    ;;
device_unplugged)
    device_pair
    start 100 30 --com1 "$work/dev"
    printf 'BEFORE\r\n' >"$work/far"
    past_notice BEFORE
    lock=$(device_lock)
    kill "$socat_pid"
    wait_until "the device to go" bash -c "! test -e $work/far"
    wait_until "the lock of the gone device to go" test ! -e "$lock"
    expect_no_spin "with the device gone"
    # Another pair takes the freed nodes, so the device comes back as another node.
    socat pty,raw,echo=0,link="$work/other1" pty,raw,echo=0,link="$work/other2" 2>/dev/null &
    helpers+=($!)
    wait_until "the other pair" test -e "$work/other2"
    device_pair
    wait_until "the device to be taken again" device_has 'speed 300 baud'
    printf 'AFTER-RECONNECT\r\n' >"$work/far"
    wait_until "bytes from the device again" shows AFTER-RECONNECT
    # The lock follows the device to the node it came back as.
    lock=$(device_lock)
    [[ $(tr -d ' \n' <"$lock" 2>/dev/null) == "$pid" ]] || fail "the device back at $lock is not locked"
    kill -0 "$pid" || fail "nelmo ended"
    ;;
device_own_terminal)
    # The user's own terminal as the line, by /dev/tty and by the path of the standard input:
    # refused before its settings are touched.
    for own in /dev/tty /dev/stdin; do
        launch 100 30 --com1 "$own"
        expect_refusal "$own: is the terminal nelmo runs in"
    done
    ;;
device_speed_not_taken)
    # A pseudo-terminal does not take a speed without a termios constant: refused before the
    # terminal is taken over, naming the device and the speed.
    device_pair
    launch 100 30 --com1 "$work/dev" --baud 12345
    expect_refusal "$work/dev: the driver does not take the speed 12345 bit/s"
    ;;
device_reused_number)
    # The device pair dies by SIGKILL, its link left behind, and an unrelated program gets the
    # same pseudo-terminal number: it is never opened, nor given the keys typed meanwhile. A
    # link made anew is taken, and the keys reach it once, in order.
    command -v python3 >/dev/null || exit 77
    device_pair
    start 100 30 --com1 "$work/dev"
    printf 'BEFORE\r\n' >"$work/far"
    past_notice BEFORE
    number=$(readlink "$work/dev")
    kill -KILL "$socat_pid"
    # Whole names: /dev/pts/1 must not match the pane's /dev/pts/12.
    wait_until "the device to go" bash -c "! readlink /proc/$pid/fd/* | grep -qxF '$number'"
    python3 - "$number" "$work/stranger" <<'PYTHON' &
import os, sys, time, pty, termios
wanted, out = sys.argv[1], sys.argv[2]
# Numbers go lowest first; other tests may hold the wanted one a while.
held = []
give_up = time.monotonic() + 10
while True:
    master, slave = pty.openpty()
    if os.ttyname(slave) == wanted:
        break
    held.append((master, slave))
    if len(held) > 20:
        for fds in held:
            os.close(fds[0]), os.close(fds[1])
        held = []
        time.sleep(0.05)
    if time.monotonic() > give_up:
        open(out + ".skip", "w").close()
        sys.exit(0)
speed = termios.tcgetattr(slave)[5]
open(out + ".ready", "w").close()
os.set_blocking(master, False)
got = b""
end = time.monotonic() + 30
while time.monotonic() < end and not os.path.exists(out + ".stop"):
    try:
        got += os.read(master, 100)
    except BlockingIOError:
        time.sleep(0.05)
changed = termios.tcgetattr(slave)[5] != speed
open(out, "w").write("got=%r changed=%s\n" % (got, changed))
PYTHON
    helpers+=($!)
    wait_until "the stranger" bash -c "test -e $work/stranger.ready || test -e $work/stranger.skip"
    [[ -e $work/stranger.skip ]] && exit 77
    keys 'abc'
    # Long enough for several attempts to reopen (one a second) and a transmitter time-out.
    sleep 3
    touch "$work/stranger.stop"
    wait_until "the stranger's report" file_exists "$work/stranger"
    grep -qF "got=b'' changed=False" "$work/stranger" || fail "the stranger was touched: $(cat "$work/stranger")"
    rm -f "$work/dev" "$work/far"
    device_pair
    timeout "$limit" head -c 3 "$work/far" >"$work/received" ||
        fail "nothing arrived at the device that came back"
    [[ $(cat "$work/received") == abc ]] || fail "the device that came back got '$(cat "$work/received")'"
    ;;
device_pinned_format)
    # A pseudo-terminal keeps its stop bits: --format 8N2 reaches the device.
    device_pair
    start 100 30 --com1 "$work/dev" --format 8N2
    answer_notice
    wait_until "two stop bits" device_has '[^-]cstopb'
    ;;
list_devices)
    # The listing of a laid-out tree, taken apart by cut; none at all is said on stderr.
    usb_adapter ttyUSB0 A1 /dev/null
    usb_adapter ttyUSB1 B2 /dev/null
    NELMO_TEST_ROOT="$work/root" "$nelmo" --list >"$work/list" 2>"$work/err" || fail "status $?"
    [[ $(cut -f1,3 "$work/list" | xargs) == "$work/root/dev/ttyUSB0 A1 $work/root/dev/ttyUSB1 B2" ]] ||
        fail "listing: $(cat "$work/list")"
    [[ $(cut -f2 "$work/list" | sort -u) == usb:0403:6001 ]] || fail "ids: $(cat "$work/list")"
    [[ ! -s $work/err ]] || fail "errors: $(cat "$work/err")"
    mkdir -p "$work/empty"
    NELMO_TEST_ROOT="$work/empty" "$nelmo" --list >"$work/list" 2>"$work/err" || fail "status $?"
    [[ ! -s $work/list ]] && grep -qF "no serial devices" "$work/err" || fail "empty: $(cat "$work/err")"
    ;;
device_by_identity)
    # A device named by its serial number, waited for until it is plugged in.
    device_pair
    start_pane 100 30 env NELMO_TEST_ROOT="$work/root" "$nelmo" --wait --com1 A1
    wait_until "nelmo to start" nelmo_pid_known
    answer_notice
    usb_adapter ttyUSB0 A1 "$work/dev"
    wait_until "the device to be taken" device_has 'speed 300 baud'
    printf 'FROM-THE-DEVICE
' >"$work/far"
    wait_until "the device's output" shows FROM-THE-DEVICE
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
