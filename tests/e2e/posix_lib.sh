# What the posix_*_test.sh scripts share, on top of lib.sh: `source posix_lib.sh CASE NELMO`.
# Each case starts nelmo in a pane of a private tmux server, drives it with send-keys, reads it
# with capture-pane, and polls (never sleeps blindly) until what it expects shows up or the
# time limit passes.
source "$(dirname "$0")/lib.sh" posix "$@"

fail_details() {
    [[ -s $work/stderr ]] && { echo "--- nelmo's errors:"; cat "$work/stderr"; }
    return 0
}

file_exists() { [[ -s $1 ]]; }

# Starts nelmo in a pane of COLUMNSxROWS; the pane records the user's terminal settings
# before and after, and nelmo's exit status. `launch` does not wait for nelmo to be seen
# running (a refused start ends at once).
start() {
    launch "$@"
    wait_until "nelmo to start" nelmo_pid_known
}

launch() {
    local columns=$1 rows=$2
    shift 2
    start_pane "$columns" "$rows" "$nelmo" "$@"
}

# Past the notice screen, once start-up shows one: F1 starts the terminal and sends nothing.
past_notice() { wait_past_notice "'$1'" "$1"; }

ended() { [[ -s $work/status ]]; }

expect_restored() {
    wait_until "nelmo to end" ended
    cmp -s "$work/before" "$work/after" || fail "stty -g differs: $(cat "$work/before") / $(cat "$work/after")"
    wait_until "the main screen back" shows PANE-DONE
    local modes
    modes=$(tmux -L "$socket" display-message -p -t nelmo '#{alternate_on} #{cursor_flag}')
    [[ $modes == "0 1" ]] || fail "alternate screen and cursor flag after the end: $modes"
}

# The words of the ending are on the main screen, after the restore.
expect_exit_message() {
    shows "NELMO Terminated..." || fail "no exit message"
}

expect_status() {
    local status
    status=$(cat "$work/status")
    [[ $status == "$1" ]] || fail "exit status $status, expected $1 ($(cat "$work/stderr"))"
}

# Fails when nelmo used more than a tenth of a CPU over one second: it must sleep while it
# waits, whatever it waits for. (A measuring span, not a wait for something to happen.)
expect_no_spin() {
    local what=$1 hz before after
    hz=$(getconf CLK_TCK)
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep 1
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    ((after - before <= hz / 10)) || fail "$what: $((after - before)) ticks of 1/$hz s in one second"
}

shell_line() { start 100 30 --com1 "exec:PS1='sh-ready$ ' exec /bin/sh"; past_notice 'sh-ready$'; }

# A serial device: one end of a socat pseudo-terminal pair; the test talks on the other.
device_pair() {
    command -v socat >/dev/null || exit 77
    socat pty,raw,echo=0,link="$work/dev" pty,raw,echo=0,link="$work/far" 2>"$work/socat.log" &
    helpers+=($!)
    socat_pid=$!
    wait_until "the device pair" test -e "$work/far"
    wait_until "the device pair" test -e "$work/dev"
}

# A USB adapter in a sysfs tree below $work/root: `usb_adapter TTY SERIAL NODE`, its node in
# $work/root/dev a link to NODE.
usb_adapter() {
    local usb="$work/root/sys/devices/usb1/1-$RANDOM" tty=$1
    mkdir -p "$usb/1-1:1.0/$tty/tty/$tty" "$work/root/sys/bus/usb-serial/drivers/ftdi_sio" \
        "$work/root/sys/class/tty" "$work/root/dev/serial/by-id"
    echo 0403 >"$usb/idVendor"
    echo 6001 >"$usb/idProduct"
    echo "$2" >"$usb/serial"
    ln -s "$work/root/sys/bus/usb-serial/drivers/ftdi_sio" "$usb/1-1:1.0/$tty/driver"
    ln -s ../../../$tty "$usb/1-1:1.0/$tty/tty/$tty/device"
    ln -s "$usb/1-1:1.0/$tty/tty/$tty" "$work/root/sys/class/tty/$tty"
    ln -s "$3" "$work/root/dev/$tty"
    ln -s "../../$tty" "$work/root/dev/serial/by-id/usb-FTDI_$2-if00-port0"
}

# Typing TEXT sends exactly TEXT to the far end of the device pair; WHERE names that end in a
# failure. The reader starts first, so nothing typed is missed.
typing_reaches() {
    local text=$1 where=$2 reader
    timeout "$limit" head -c "${#text}" "$work/far" >"$work/received" &
    reader=$!
    keys "$text"
    wait "$reader" || fail "nothing arrived at $where"
    [[ $(cat "$work/received") == "$text" ]] || fail "$where got '$(cat "$work/received")'"
}

stty_of_device() { stty -F "$work/dev" -a 2>/dev/null; }

device_has() { stty_of_device | grep -qE -- "$1"; }

bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$pid/io"; }
has_read() { (($(bytes_read) >= $1)); }
# nelmo has read nothing more over a quarter of a second.
stopped_reading() {
    local before
    before=$(bytes_read)
    sleep 0.25
    (($(bytes_read) == before))
}

# The quit key ends nelmo within the time the test allows (tmux's delivery included).
quit_within() {
    local most_ms=$1 started ended_at
    started=$(date +%s%N)
    keys C-] F8
    wait_until "nelmo to end after the quit key" ended
    ended_at=$(date +%s%N)
    (((ended_at - started) / 1000000 <= most_ms)) ||
        fail "the quit key took $(((ended_at - started) / 1000000)) ms"
}

# A start refused with status 1 and one line naming TEXT, the terminal as it was.
expect_refusal() {
    expect_restored
    expect_status 1
    grep -qF -- "$1" "$work/stderr" || fail "unclear refusal: $(cat "$work/stderr")"
    [[ $(wc -l <"$work/stderr") == 1 ]] || fail "more than one line: $(cat "$work/stderr")"
}
