#!/usr/bin/env bash
# `posix_history_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# The history view: search and copy, output, resizes, the mouse and signals while it is open.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

mouse_flags() { tmux -L "$socket" display-message -p -t nelmo '#{mouse_standard_flag} #{mouse_sgr_flag}'; }
mouse_is() { [[ $(mouse_flags) == "$1" ]]; }
buffer_is() { [[ $(tmux -L "$socket" show-buffer 2>/dev/null) == "$1" ]]; }

# The default shell (/bin/sh) with 5000 lines of `seq` behind it, the history view opened a
# page back.
history_of_seq() {
    start 100 30 "$@"
    answer_notice
    keys 'seq 1 5000; echo SEQ-$((2*3))' Enter
    wait_until "the listing" shows SEQ-6
    keys C-] PPage
    wait_until "the history view" shows "HISTORY 24/"
    mouse_is "1 1" || fail "the view asked for no mouse reports: $(mouse_flags)"
}

case $case_name in
history_search_and_copy)
    history_of_seq
    tmux -L "$socket" set -g set-clipboard on
    keys Home
    raw_keys '/42'
    wait_until "the search prompt" row_is 24 /42
    keys Enter
    wait_until "line 42 in the middle" row_is 12 42
    row_is 11 41 && row_is 13 43 || fail "not the lines around 42"
    keys v Down Down Right y
    wait_until "the copy in tmux's buffer" buffer_is $'42\n43\n44'
    wait_until "the view to end" hides HISTORY
    mouse_is "0 0" || fail "mouse reports left on: $(mouse_flags)"
    keys 'echo AFTER-$((6*7))' Enter
    wait_until "the shell after the view" shows AFTER-42
    ;;
history_flood_while_viewing)
    # The host floods while the view is open: the view stays where it was, the host is not
    # held back, and once the view ends the screen is the one a replay of the bytes shows.
    awk 'BEGIN { for (i = 1; i <= 20000; i++) printf "flood line %05d\r\n", i }' >"$work/flood.txt"
    cat >"$work/host.sh" <<EOF
stty -opost
printf 'READY\\r\\n'
while [ ! -e "$work/go" ]; do sleep 0.05; done
cat "$work/flood.txt"
touch "$work/sent"
exec sleep 600
EOF
    start 100 30 --com1 "exec:sh $work/host.sh"
    past_notice READY
    keys C-] PPage
    wait_until "the history view" shows "HISTORY 0/"
    touch "$work/go"
    wait_until "the host to send everything with the view open" test -e "$work/sent"
    shows "HISTORY 0/" && hides "flood line" || fail "the view moved with the flood"
    keys q
    wait_until "the end of the flood" shows "flood line 20000"
    { printf 'READY\r\n'; cat "$work/flood.txt"; } >"$work/replay.in"
    "$nelmo" --replay "$work/replay.in" | head -24 | sed 's/ *$//' >"$work/replayed"
    screen | head -24 >"$work/live"
    diff "$work/replayed" "$work/live" >"$work/screens.diff" ||
        fail "the live screen differs from the replay: $(cat "$work/screens.diff")"
    ;;
history_resize_while_viewing)
    history_of_seq
    top=$(row 0)
    tmux -L "$socket" resize-window -t nelmo -x 60 -y 20
    wait_until "the size message" shows "needs a terminal of at least 80 columns and 24 rows"
    tmux -L "$socket" resize-window -t nelmo -x 100 -y 30
    wait_until "the view back" shows "HISTORY 24/"
    row_is 0 "$top" || fail "the view is not where it was"
    keys Escape
    wait_until "the view to end" hides HISTORY
    keys 'echo AFTER-$((6*7))' Enter
    wait_until "the shell after the view" shows AFTER-42
    ;;
history_mouse_wheel)
    history_of_seq
    raw_keys $'\033[<64;10;10M'
    wait_until "the wheel to scroll back" shows "HISTORY 27/"
    raw_keys $'\033[<65;10;10M\033[<65;10;10M'
    wait_until "the wheel to scroll forward" shows "HISTORY 21/"
    keys q
    wait_until "the view to end" hides HISTORY
    mouse_is "0 0" || fail "mouse reports left on: $(mouse_flags)"
    ;;
history_signal_while_viewing)
    history_of_seq
    kill -TERM "$pid"
    expect_restored
    expect_status 143
    mouse_is "0 0" || fail "mouse reports left on: $(mouse_flags)"
    ;;
history_quit_while_viewing)
    # The quit key ends the program from the history view, as from anywhere.
    history_of_seq
    keys C-] F8
    expect_restored
    expect_status 0
    mouse_is "0 0" || fail "mouse reports left on: $(mouse_flags)"
    ;;
history_off)
    # No history: the prefix and PgUp give Ctrl-PgUp, which the application keypad sends.
    start 100 30 --scrollback 0 --com1 "exec:stty -icanon -echo; printf '\\033='; echo CAT-READY; exec cat -v"
    past_notice CAT-READY
    keys C-] PPage
    wait_until "Ctrl-PgUp at the host" shows '^[Ou^[Ow'
    hides HISTORY || fail "a view opened without history"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
