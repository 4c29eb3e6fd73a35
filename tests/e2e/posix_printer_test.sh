#!/usr/bin/env bash
# `posix_printer_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# The printer: a file, a command, a FIFO, one that never reads, and the refused ones.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

# A host that draws a corner and a line in the line-drawing set, then asks for a print screen
# once a key arrives; nelmo prints into $work/printed with the options given.
print_screen_into_file() {
    cat >"$work/host.sh" <<'EOF'
printf '\033)0\016lqk\017 PRINT-ME\r\n'
read x
printf '\033[i'
exec sleep 600
EOF
    start 100 30 --printer "$work/printed" "$@" --com1 "exec:sh $work/host.sh"
    past_notice PRINT-ME
    keys Enter
}
printed_lines() { [[ -s $work/printed ]] && (($(tr -cd '\n' <"$work/printed" | wc -c) >= 24)); }

# A printer that never reads, fed more than the pipe holds in printer controller mode.
printer_never_reads() {
    start 100 30 --com1 "exec:stty -echo; echo PRINT-READY; read x; printf '\\033[5i'; head -c 200000 /dev/zero | tr '\\0' x; printf '\\033[4i'; exec sleep 999" --printer '|exec sleep 1000'
    past_notice PRINT-READY
    keys Enter
    wait_until "the printer's pipe to fill" has_read 65536
    wait_until "the terminal to wait for the printer" stopped_reading
    expect_no_spin "waiting for the printer"
}

case $case_name in
printer_bytes)
    # The PC printer's bytes: code page 437, lines ending LF CR, a form feed after the screen.
    print_screen_into_file
    wait_until "the printed screen" bash -c "[[ \$(tail -c 1 $work/printed | od -An -tx1) == ' 0c' ]]"
    head -c 5 "$work/printed" | cmp -s - <(printf '\332\304\277 P') || fail "not code page 437"
    [[ $(head -c 82 "$work/printed" | tail -c 2 | od -An -tx1) == ' 0a 0d' ]] || fail "no LF CR"
    ;;
printer_command_ended)
    # A printer command that ends in printer controller mode: the printer has gone, the host's
    # request to end the mode still acts, the text after it is shown, the command is reaped.
    start 100 30 --printer '|head -c 10 >/dev/null' --com1 "exec:echo HOST-READY; read x; printf '\\033[5i'; seq 2000; printf '\\033[4i'; echo AFTER-THE-PRINT; exec sleep 600"
    past_notice "HOST-READY"
    keys Enter
    wait_until "the text after the print" shows "AFTER-THE-PRINT"
    hides "2000" || fail "the printer's text reached the screen"
    wait_until "the printer command to be reaped" bash -c "! ps -o stat= --ppid $pid | grep -q Z"
    ;;
printer_text)
    # The same screen as UTF-8 text: LF line ends, no CR, no form feed.
    print_screen_into_file --printer-text
    wait_until "the printed screen" printed_lines
    [[ $(head -n 1 "$work/printed") == "┌─┐ PRINT-ME"* ]] || fail "first line: $(head -n 1 "$work/printed")"
    ! grep -q $'[\r\f]' "$work/printed" || fail "CR or FF in the text"
    [[ $(wc -l <"$work/printed") == 24 ]] || fail "$(wc -l <"$work/printed") lines"
    ;;
printer_never_reads_quit)
    printer_never_reads
    quit_within 1000
    expect_restored
    expect_status 0
    expect_exit_message
    ;;
printer_never_reads_sigterm)
    printer_never_reads
    kill -TERM "$pid"
    expect_restored
    expect_status 143
    ;;
printer_fifo_without_reader)
    # Start-up does not wait for a reader; once one comes, what is printed reaches it.
    command -v python3 >/dev/null || exit 77
    mkfifo "$work/fifo"
    start 100 30 --com1 "exec:echo FIFO-READY; read x; printf '\\033[5iFIFO-PRINTED\\r\\n\\033[4i'; echo PRINT-SENT; exec sleep 600" --printer "$work/fifo"
    past_notice FIFO-READY
    python3 - "$work/fifo" "$work/printed" "$limit" <<'PYTHON' &
import os, select, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
open(sys.argv[2] + ".ready", "w").close()
deadline = time.monotonic() + float(sys.argv[3])
seen = b""
while b"FIFO-PRINTED" not in seen and time.monotonic() < deadline:
    select.select([fd], [], [], 0.1)
    try:
        seen += os.read(fd, 4096)
    except BlockingIOError:
        pass
open(sys.argv[2], "wb").write(seen)
PYTHON
    helpers+=($!)
    wait_until "the reader" test -e "$work/printed.ready"
    keys Enter
    wait_until "the program to print" shows PRINT-SENT
    wait_until "the print at the reader" file_exists "$work/printed"
    grep -qF FIFO-PRINTED "$work/printed" || fail "the reader got '$(cat "$work/printed")'"
    ;;
printer_own_terminal)
    # The user's own terminal as the printer: refused at start, so that a host's print never
    # writes into the user's screen.
    for own in /dev/tty /dev/stdout; do
        launch 100 30 --com1 "exec:exec sleep 600" --printer "$own"
        expect_refusal "cannot open the printer $own: it is the terminal nelmo runs in"
    done
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
