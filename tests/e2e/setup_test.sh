#!/usr/bin/env bash
# SET UP in the real binary: `setup_test.sh CASE NELMO`. Each case runs nelmo in a pane of a
# private tmux server, in a fresh directory of its own and with a configuration directory of
# its own (so PARAMS.DAT starts out missing).
# COM1 is a program that records every byte it receives into recv.bin, so a change made in
# SET UP shows in what the keys send. The test polls (never sleeps blindly) until what it
# expects is there or the time limit passes.
set -euo pipefail

source "$(dirname "$0")/lib.sh" setup "$@"

command -v od >/dev/null || exit 77

received_hex() { if [[ -e $work/recv.bin ]]; then od -An -tx1 -v "$work/recv.bin" | xargs; fi; }
fail_details() { echo "--- received: $(received_hex)"; }

expect_row() { row_is "$1" "$2" || fail "row $1 is '$(row "$1")', expected '$2'"; }
cursor_at() { [[ $(tmux -L "$socket" display -p -t nelmo '#{cursor_x},#{cursor_y}') == "$1,$2" ]]; }

# COM1: raw mode and no echo, so recv.bin holds each byte exactly as nelmo sent it; cat
# writes what it reads at once.
recorder="exec:stty raw -echo; printf 'recorder-ready\\r\\n'; exec cat >$work/recv.bin"

# Starts nelmo in $work (COM1 the recorder, or the line given), past the notice screen, until
# the line has shown "recorder-ready". The pane records the user's terminal settings before
# and after, and nelmo's exit status. A second start in the same directory finds the
# PARAMS.DAT of the first.
start() {
    local line=${1:-$recorder}
    rm -f "$work/recv.bin"
    start_pane 100 30 "$nelmo" --com1 "$line"
    wait_past_notice "the recorder" recorder-ready
    # The start-up messages at row 24 are gone once the status line is drawn.
    wait_until "the status line" shows "ON LINE"
}

# Ctrl-F10: the notice screen again, then USER MEMORY read anew.
restart() {
    keys C-F10
    answer_notice
    wait_until "the status line" shows "ON LINE"
}

open_setup_a() {
    keys C-F1
    wait_until "SET UP A" row_is 0 "NELMO SET UP A"
    wait_until "the cursor on the tab line" cursor_at 0 22
}

open_setup_b() {
    open_setup_a
    keys 5
    wait_until "SET UP B" row_is 0 "NELMO SET UP B"
    wait_until "the cursor on row 22" cursor_at 0 22
}

# Leaves SET UP with ESC; nothing else is typed until the terminal screen is back (showing
# the text given, or "recorder-ready"), so the ESC cannot join a following key into an Alt key.
leave_setup() {
    keys Escape
    wait_until "the terminal screen" shows "${1:-recorder-ready}"
    wait_until "the status line" shows "ON LINE"
}

switch_row_default=" 1 X100 2 XX11 3 0000 4 1100 5 00XX 6 XX00 7 XX10"
switch_row_new_line=" 1 X100 2 XX11 3 0010 4 1100 5 00XX 6 XX00 7 XX10"
switch_row_vt52=" 1 X100 2 XX01 3 0000 4 1100 5 00XX 6 XX00 7 XX10"

# In SET UP B: Tab to the start of group 3 (column 17), two steps right, toggle 3-3.
toggle_new_line() {
    keys Tab Tab Tab
    wait_until "the cursor at group 3" cursor_at 17 22
    keys Space Right
    wait_until "the cursor at switch 3-3" cursor_at 19 22
    keys 6
    wait_until "the toggled switch 3-3" row_is 23 "$switch_row_new_line"
}

# In SET UP B: Tab to the start of group 2 (column 10), two steps right, toggle 2-3.
toggle_ansi_mode() {
    keys Tab Tab
    wait_until "the cursor at group 2" cursor_at 10 22
    keys Right Space
    wait_until "the cursor at switch 2-3" cursor_at 12 22
    keys 6
    wait_until "the toggled switch 2-3" row_is 23 "$switch_row_vt52"
    wait_until "the terminal name" row_is 12 "Emulating a VT52  Terminal"
}

received_count() { [[ -e $work/recv.bin ]] && stat -c %s "$work/recv.bin" || echo 0; }
has_received() { (($(received_count) >= $1)); }
# Waits until recv.bin holds as many bytes as expected, then compares them all.
expect_received() {
    local expected=$1 count
    count=$(wc -w <<<"$expected")
    wait_until "$count bytes at the program" has_received "$count"
    [[ $(received_hex) == "$expected" ]] || fail "the program received '$(received_hex)', expected '$expected'"
}

params_byte() { od -An -tx1 -j "$1" -N "${2:-1}" "$settings/PARAMS.DAT" | xargs; }
params_byte_is() { [[ $(params_byte "$1") == "$2" ]]; }

ended() { [[ -s $work/status ]]; }

# nelmo has ended with status 0, its last words in the pane and the pane's terminal settings
# as they were before it started.
expect_terminated() {
    wait_until "nelmo to end" ended
    wait_until "the pane's shell" shows PANE-DONE
    [[ $(cat "$work/status") == 0 ]] || fail "exit status $(cat "$work/status") ($(cat "$work/stderr"))"
    shows "NELMO Terminated..." || fail "no exit message"
    cmp -s "$work/before" "$work/after" || fail "stty -g differs: $(cat "$work/before") / $(cat "$work/after")"
}

quit() {
    keys C-F8
    expect_terminated
}

case $case_name in
screens)
    start
    open_setup_a
    expect_row 1 "To exit press ESC"
    expect_row 5 "Menu:"
    expect_row 6 " 0     Reset and Return To Emulator"
    expect_row 7 " 2     Set/Clear Tab At Cursor Position"
    expect_row 8 " 3     Clear All Tabs"
    expect_row 9 " 5     Go To SET UP B"
    expect_row 10 " Shift S       Store SET UP Data Into USER MEMORY"
    expect_row 11 " Shift R       Reset (Read SET UP Data From USER MEMORY)"
    expect_row 12 " Shift D       Select General Default"
    expect_row 13 " Shift T       Select Tab Default"
    expect_row 22 "        T       T       T       T       T       T       T       T       T"
    expect_row 23 "$(printf '1234567890%.0s' {1..8})"
    hides recorder-ready || fail "SET UP A does not cover the terminal screen"

    keys 5
    wait_until "SET UP B" row_is 0 "NELMO SET UP B"
    expect_row 1 "To exit press ESC"
    expect_row 6 " 5     Go To SET UP A"
    expect_row 7 " 6     Toggle Feature 1/0 at Cursor Position"
    expect_row 8 " 7     Select Modem Speed"
    expect_row 9 " Shift P       Select Data/Parity Bits"
    expect_row 10 " Shift A       Set Answerback Message"
    expect_row 12 "Emulating a VT102 Terminal"
    expect_row 18 "     V7.X      MODEM :  COM1           PRINTER"
    expect_row 20 " P=7N     T/R= 300    FDXA               LPT1"
    expect_row 23 "$switch_row_default"

    keys 5
    wait_until "SET UP A again" row_is 0 "NELMO SET UP A"
    keys 5
    wait_until "SET UP B again" row_is 0 "NELMO SET UP B"
    # Ctrl-F1 leaves from SET UP B as ESC does; the terminal screen is as it was.
    keys C-F1
    wait_until "the terminal screen" shows recorder-ready
    hides "NELMO SET UP" || fail "SET UP is still on the screen"
    shows "ON LINE" || fail "no status line"
    quit
    ;;
new_line)
    start
    keys Enter
    expect_received "0d"
    open_setup_b
    toggle_new_line
    leave_setup
    keys Enter
    expect_received "0d 0d 0a"
    quit
    ;;
vt52_mode)
    start
    keys Up
    expect_received "1b 5b 41"
    open_setup_b
    toggle_ansi_mode
    leave_setup
    keys Up
    expect_received "1b 5b 41 1b 41"
    quit
    ;;
store_and_reload)
    start
    [[ $(stat -c %s "$settings/PARAMS.DAT") == 183 ]] || fail "the new PARAMS.DAT is not 183 bytes"
    [[ $(params_byte 0x0A) == 00 ]] || fail "a new PARAMS.DAT has new_line $(params_byte 0x0A)"
    open_setup_b
    toggle_new_line
    keys 5
    wait_until "SET UP A" row_is 0 "NELMO SET UP A"
    keys S
    wait_until "the stored new_line" params_byte_is 0x0A 01
    wait_until "SET UP A after the store" row_is 0 "NELMO SET UP A"
    [[ $(stat -c %s "$settings/PARAMS.DAT") == 183 ]] || fail "the stored PARAMS.DAT is not 183 bytes"
    [[ $(params_byte 0xA0) == 70 ]] || fail "version $(params_byte 0xA0)"
    [[ $(params_byte 0xA1 2) == "85 0d" ]] || fail "bytes 0xA1-0xA2 are $(params_byte 0xA1 2)"
    cp "$settings/PARAMS.DAT" "$work/stored.dat"
    leave_setup
    quit

    start
    cmp -s "$settings/PARAMS.DAT" "$work/stored.dat" || fail "the second start rewrote PARAMS.DAT"
    keys Enter
    expect_received "0d 0a"
    open_setup_b
    expect_row 23 "$switch_row_new_line"
    leave_setup
    quit
    ;;
unstored_change_lost)
    start
    open_setup_b
    toggle_ansi_mode
    leave_setup
    keys Up
    expect_received "1b 41"
    quit

    start
    keys Up
    expect_received "1b 5b 41"
    open_setup_b
    expect_row 23 "$switch_row_default"
    expect_row 12 "Emulating a VT102 Terminal"
    leave_setup
    quit
    ;;
recall)
    start
    open_setup_b
    toggle_new_line
    keys 5
    wait_until "SET UP A" row_is 0 "NELMO SET UP A"
    keys R
    wait_until "SET UP A after the recall" row_is 0 "NELMO SET UP A"
    keys 5
    wait_until "SET UP B" row_is 0 "NELMO SET UP B"
    wait_until "the recalled switch 3-3" row_is 23 "$switch_row_default"
    leave_setup
    keys Enter
    expect_received "0d"
    quit
    ;;
restart_rereads)
    start
    open_setup_b
    toggle_ansi_mode
    leave_setup
    keys Up
    expect_received "1b 41"
    restart
    keys Up
    expect_received "1b 41 1b 5b 41"
    open_setup_b
    expect_row 23 "$switch_row_default"
    # The restart cleared the terminal screen; SET UP's own row 24 is blank.
    leave_setup "ON LINE"
    quit
    ;;
output_during_setup)
    # The program writes a line once the test opens the fifo, then says so in a file.
    mkfifo "$work/go"
    start "exec:stty raw -echo; printf 'recorder-ready\r\n'; read -r _ <$work/go; printf 'WHILE-IN-SETUP\r\n'; : >$work/printed; exec cat >$work/recv.bin"
    open_setup_b
    timeout "$limit" sh -c "echo >$work/go" || fail "the program did not open the fifo"
    wait_until "the program's output" test -e "$work/printed"
    row_is 0 "NELMO SET UP B" || fail "output during SET UP reached the SET UP screen"
    expect_row 23 "$switch_row_default"
    # nelmo may not have read the line yet; if it has, it must not show it over SET UP.
    hides WHILE-IN-SETUP || fail "output during SET UP was drawn over SET UP"
    leave_setup
    wait_until "the output once SET UP is left" row_is 1 WHILE-IN-SETUP
    expect_row 0 recorder-ready
    keys Enter
    expect_received "0d"
    quit
    ;;
ctrl_c_in_setup)
    start
    open_setup_b
    keys C-c
    expect_terminated
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
