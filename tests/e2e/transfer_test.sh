#!/usr/bin/env bash
# The file commands in the real binary: `transfer_test.sh CASE NELMO`. COM1 is a shell; the test
# drives nelmo in a pane of a private tmux server, captures the shell's output to a file,
# uploads a file of commands to it, and shows the directory, polling until each step is there.
set -euo pipefail

source "$(dirname "$0")/lib.sh" transfer "$@"

# nelmo with its default line, the shell, whose prompt is host-ready$.
start() {
    start_pane 100 30 env 'PS1=host-ready$ ' "$nelmo"
    wait_past_notice "the shell" host-ready
}

# Ctrl-] and a function key give the Ctrl-function key.
command_key() { keys C-] "$1"; }
capturing() { row 24 | grep -q RCV; }
not_capturing() { ! capturing; }
file_starts_with() { [[ -f $1 ]] && cmp -s -n "${#2}" <(printf '%s' "$2") "$1"; }

start_capture() {
    command_key F3
    wait_until "the receive prompt" shows "Enter Name of the PC File to Receive"
    raw_keys "$1"
    keys Enter
    wait_until "RCV on the status line" capturing
}

case $case_name in
capture_upload_directory)
    start
    start_capture cap.txt
    raw_keys "printf 'one\\ntwo\\n'"
    keys Enter
    wait_until "the host's output" shows "two"
    command_key F3
    wait_until "the capture to stop" not_capturing
    file_starts_with "$work/cap.txt" $'one\r\ntwo\r\nhost-ready$ ' ||
        fail "the capture holds '$(head -c 40 "$work/cap.txt" | od -c | head -3)'"
    grep -q $'\x1a' "$work/cap.txt" || fail "no SUB at the end of the capture"
    (($(stat -c %s "$work/cap.txt") % 128 == 0)) || fail "the capture is not in 128-byte records"

    printf 'echo up-$((6*7))\r\n' >"$work/up.txt" # a DOS text file: CR LF
    command_key F4
    wait_until "the transmit prompt" shows "Enter Name of the PC File to Transmit"
    raw_keys up.txt
    keys Enter
    wait_until "the CTRL-Z question" shows "Should a CTRL-Z be transmitted?"
    raw_keys n
    keys Enter
    wait_until "the uploaded command's output" shows "up-42"

    command_key F2
    wait_until "the directory prompt" shows "Enter new default directory"
    shows "bytes free" || fail "no free-space line"
    keys Enter
    wait_until "the directory shown again" shows "Default directory is now"
    dir=$(cd "$work" && pwd -P)
    shows ">c:${dir//\//\\}" || shows ">c:${work//\//\\}" || fail "the directory line does not show $dir"

    command_key F8
    wait_until "nelmo to end" shows PANE-DONE
    ;;
capture_closed_by_a_signal)
    start
    start_capture sig.txt
    raw_keys "echo before-the-signal"
    keys Enter
    wait_until "the host's output" shows "before-the-signal"
    nelmo_pid_known || fail "no nelmo process"
    kill -TERM "$pid"
    wait_until "nelmo to end" shows PANE-DONE
    file_starts_with "$work/sig.txt" $'before-the-signal\r\n' ||
        fail "the capture holds '$(head -c 40 "$work/sig.txt" | od -c | head -3)'"
    grep -q $'\x1a' "$work/sig.txt" || fail "the capture was not ended with SUB"
    ;;
capture_full_disk)
    # A capture on a disk of 64 KB of its own (a mount namespace of nelmo's): the first burst
    # fits, the second fills the disk, and its records fail when the output has stopped. The
    # capture ends with its message then, instead of keeping RCV with a file cut short.
    command -v unshare >/dev/null || exit 77
    unshare -m true 2>/dev/null || exit 77
    mkdir "$work/disk"
    start_pane 100 30 env 'PS1=host-ready$ ' unshare -m sh -c \
        'mount -t tmpfs -o size=64k tmpfs disk && cd disk && exec "$0"' "$nelmo"
    wait_past_notice "the shell" host-ready
    start_capture cap.txt
    raw_keys "seq 9000; echo first-burst"
    keys Enter
    wait_until "the first burst" shows "first-burst"
    capturing || fail "the first burst did not fit"
    raw_keys "seq 4000; echo second-burst"
    keys Enter
    wait_until "the second burst" shows "second-burst"
    wait_until "the capture to end" not_capturing
    ;;
upload_held_by_xoff)
    # A host that takes one byte, sends XOFF and then only counts what still comes: the upload
    # reads the line between bytes, so the XOFF stops it long before the file has gone.
    command -v python3 >/dev/null || exit 77
    cat >"$work/host.py" <<'PY'
import os, sys, tty
tty.setraw(0)
os.write(1, b"HOST-READY\r\n")
os.read(0, 1)
os.write(1, b"\x13")
count = 1
while True:
    count += len(os.read(0, 4096))
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(count))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])
PY
    seq -f 'line %g of the upload' 1 1000 >"$work/up.txt"
    start_pane 100 30 "$nelmo" --com1 "exec:exec python3 $work/host.py $work/count"
    wait_past_notice "the host" HOST-READY
    command_key F4
    wait_until "the transmit prompt" shows "Enter Name of the PC File to Transmit"
    raw_keys up.txt
    keys Enter
    held() { [[ $(row 24 | cut -c42) == X ]]; }
    wait_until "the host's XOFF on the status line" held
    count=$(cat "$work/count" 2>/dev/null || echo 0)
    size=$(stat -c %s "$work/up.txt")
    ((count < size / 2)) || fail "the host got $count of $size bytes after its XOFF"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
