#!/usr/bin/env bash
# `posix_keys_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# The keys of the user's terminal reaching the line, pastes, the local command keys,
# holding the screen, the help overlay, a terminal of 24 rows and one too small.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

# Row N (from 0) matches the basic regular expression $2.
row_matches() { row "$1" | grep -q -- "$2"; }

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }

# Pastes a file into the pane, as a user's paste reaches the program.
paste_file() {
    tmux -L "$socket" load-buffer "$1"
    tmux -L "$socket" paste-buffer -d -t nelmo
}

case $case_name in
kitty_keys_quit | kitty_keys_term | kitty_keys_segv)
    command -v python3 >/dev/null || exit 77
    python3 "$(dirname "$0")/kitty_terminal.py" "$nelmo" "$work" "$limit" "${case_name#kitty_keys_}" ||
        fail "with a terminal that speaks the kitty keyboard protocol"
    ;;
escape_time)
    # Without key reports (tmux here), an Esc waits --escape-time for a key that makes it Alt:
    # Esc, a pause well within the time, then e is Alt-E (local echo), and the next two
    # keys reach the program alone.
    start 100 30 --escape-time 3000 --com1 "exec:stty raw -echo; echo READY; head -c 2 | od -An -tx1; exec sleep 600"
    past_notice READY
    keys Escape
    sleep 0.3 # a typist's pause, shorter than the time set
    keys e z z
    wait_until "the program's bytes" shows " 7a 7a"
    ;;
typed_keys)
    shell_line
    keys 'echo typed-$((6*7))' Enter
    wait_until "the typed command's output" shows typed-42
    ;;
quit_with_prefix)
    shell_line
    keys C-] F8
    expect_restored
    expect_status 0
    shows "NELMO Terminated..." || fail "no exit message"
    ;;
quit_with_xterm_sequence)
    shell_line
    raw_keys $'\033[19;5~'
    expect_restored
    expect_status 0
    shows "NELMO Terminated..." || fail "no exit message"
    ;;
stuck_host_paste)
    # A host that reads nothing: a 4 MB paste adds no memory, and the quit key behind it
    # still ends the program at once.
    start 100 30 --com1 "exec:stty raw -echo; echo HOST-READY; exec sleep 1000"
    past_notice HOST-READY
    head -c 4000000 /dev/zero | tr '\0' y >"$work/paste"
    rss_before=$(rss_kb)
    read_before=$(bytes_read)
    paste_file "$work/paste"
    wait_until "the paste to be read" has_read $((read_before + 4000000))
    rss_after=$(rss_kb)
    ((rss_after - rss_before < 1024)) || fail "RSS grew from $rss_before kB to $rss_after kB"
    expect_no_spin "with a host that reads nothing"
    quit_within 1000
    expect_restored
    expect_exit_message
    ;;
slow_host_paste)
    # A host that reads slowly gets every key of a paste far larger than the key queue, in
    # order: the rest waits unread in the user's terminal.
    start 100 30 --com1 "exec:stty raw -echo; echo SLOW-READY; while :; do dd bs=500 count=1 2>/dev/null >>'$work/typed'; sleep 0.02; done"
    past_notice SLOW-READY
    seq -s, 1 6000 | tr -d '\n' >"$work/paste"
    paste_file "$work/paste"
    size=$(stat -c %s "$work/paste")
    wait_until "the paste at the host" bash -c "(( \$(stat -c %s '$work/typed' 2>/dev/null || echo 0) >= $size ))"
    cmp -s "$work/paste" "$work/typed" || fail "the host got another text: $(cmp "$work/paste" "$work/typed")"
    ;;
idle_hold)
    # Output held with the prefix and Space while a program floods: the ring fills and the
    # program is held back, nothing spins; Space again lets the output go on.
    start 100 30 --com1 "exec:echo FLOOD-READY; read x; exec yes held-output"
    past_notice FLOOD-READY
    keys Enter
    wait_until "the flood" shows held-output
    keys C-] Space
    expect_no_spin "holding the screen"
    keys a b c
    expect_no_spin "holding the screen with keys typed ahead"
    keys C-] Space
    keys C-] F8
    expect_restored
    ;;
keys_during_flood)
    # While a program floods the screen, the keyboard is still read: the quit key ends it.
    start 100 30 --com1 "exec:echo FLOOD-READY; read x; exec yes flooding"
    past_notice FLOOD-READY
    keys Enter
    wait_until "the flood" shows flooding
    keys C-] F8
    expect_restored
    expect_exit_message
    ;;
idle_beeps)
    # Beeps are pauses: keys typed while they sound wait without spinning.
    start 100 30 --com1 "exec:echo BEEP-READY; read x; printf '\\a%.0s' \$(seq 30); echo BEEPS-DONE; exec sleep 600"
    past_notice BEEP-READY
    keys Enter
    keys x y z Escape
    expect_no_spin "beeping with keys typed ahead"
    ;;
small_terminal)
    start 60 20 --com1 "exec:echo BIG-ENOUGH-NOW; exec sleep 600"
    wait_until "the size message" shows "needs a terminal of at least 80 columns and 24 rows"
    tmux -L "$socket" resize-window -t nelmo -x 100 -y 30
    past_notice BIG-ENOUGH-NOW
    ;;
twenty_four_rows)
    # On 80x24 the shell's 24 lines fill the terminal and the status row steps aside; a mark
    # that changes (the capture's RCV) stands over the last line for a moment. A resize to 25
    # rows and back switches live.
    start 80 24 --com1 "exec:PS1='sh-ready$ ' exec /bin/sh"
    past_notice 'sh-ready$'
    wait_until "the status row to step aside" hides "ON LINE"
    keys "seq 101 130" Enter
    wait_until "the shell's last line on the last row" row_is 23 'sh-ready$'
    row_is 0 108 || fail "the first of the 24 lines is not the shell's: $(row 0)"
    keys C-] F3
    wait_until "the receive prompt" shows "Enter Name of the PC File to Receive"
    raw_keys cap.txt
    keys Enter
    wait_until "RCV over the last line" row_matches 23 '^ON LINE.*RCV'
    wait_until "the status row to step aside again" hides RCV
    tmux -L "$socket" resize-window -t nelmo -x 80 -y 25
    wait_until "the status row on its own row" row_matches 24 '^ON LINE.*RCV'
    tmux -L "$socket" resize-window -t nelmo -x 80 -y 24
    wait_until "the status row to step aside on 24 rows" hides RCV
    keys C-] F8
    expect_restored
    ;;
help_overlay)
    # The help over the screen with the line's state; the key that closes it reaches nobody.
    start 100 30 --com1 "exec:stty -icanon -echo; echo CAT-READY; exec cat -v"
    past_notice CAT-READY
    keys C-] '?'
    wait_until "the help" shows "NELMO help"
    shows "(program), up" || fail "the line's state is missing"
    shows "Ctrl-F8 quit" || fail "the local commands are missing"
    keys z
    wait_until "the help to close" hides "NELMO help"
    keys y
    wait_until "the key after it" shows_match '^y'
    hides zy || fail "the key that closed the help reached the host"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
