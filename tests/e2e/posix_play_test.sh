#!/usr/bin/env bash
# `posix_play_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# A recorded session (a log with its header line and a timing file in script's format) played
# in the terminal: at a high speed it ends on the screen a replay of the whole log gives; q in
# the middle, a key at the end and a signal while paused each give the terminal back.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

# A recording of pieces: `record SECONDS BYTES...`, SECONDS since the piece before.
record() {
    printf '%s' "$2" >>"$work/log.bin"
    printf '%s %d\n' "$1" "$(printf '%s' "$2" | wc -c)" >>"$work/timing.txt"
}
new_recording() {
    printf 'nelmo session log, a header line\n' >"$work/log.bin"
    : >"$work/timing.txt"
}

# A pane of 80x25: the terminal's 24 rows, then the status row.
play() { start 80 25 --play log.bin --timing timing.txt "$@"; }

# The 24 rows of the terminal, without trailing blanks, as the pane and a replay show them.
pane_rows() { screen | sed -n '1,24s/ *$//p'; }
same_as_replay() { [[ $(pane_rows) == "$(cat replay.txt)" ]]; }
replay_rows() { "$nelmo" --replay "$work/log.bin" --timing "$work/timing.txt" | sed -n '1,24s/ *$//p'; }

cd "$work"
case $case_name in
play_ends_as_replay_shows)
    # Some hundred kilobytes in pieces a hundredth of a second apart, more than a pipe holds
    # at once: lines that scroll, colours, the cursor moved about, text at the right margin,
    # tabs.
    new_recording
    record 0.2 $'\033[2J\033[Hstart of the session\r\n'
    for ((i = 0; i < 300; i++)); do
        printf -v piece 'line %04d \033[1;3%dmcolour\033[m\tafter a tab %0300d\r\n' "$i" $((i % 8)) 0
        record 0.01 "$piece"
    done
    record 0.5 $'\033[5;10Hmoved \033[7mreverse\033[m\033[12;70Hat the right margin'
    record 0 $'\033[20;1H\033[Klast piece'
    play --speed 1000
    wait_until "the end of the recording" shows "End of the recording"
    replay_rows >replay.txt
    fail_details() {
        echo "--- the pane against the replay:"
        diff <(pane_rows) replay.txt | head -20
    }
    wait_until "the screen of the replay" same_as_replay
    keys x
    expect_restored
    expect_status 0
    ;;
play_quit_in_the_middle)
    new_recording
    record 0.1 $'\033[2J\033[Hthe first piece\r\n'
    record 600 $'the piece ten minutes later\r\n'
    play
    wait_until "the first piece" shows "the first piece"
    nelmo_pid_known
    expect_no_spin "waiting for the next piece"
    keys q
    expect_restored
    expect_status 0
    ;;
play_signal_while_paused)
    new_recording
    record 0.1 $'\033[2J\033[Hthe first piece\r\n'
    record 600 $'the piece ten minutes later\r\n'
    play
    wait_until "the first piece" shows "the first piece"
    keys x
    wait_until "the pause" shows "Paused at"
    nelmo_pid_known
    expect_no_spin "paused"
    kill -TERM "$pid"
    expect_restored
    expect_status 143
    ;;
esac
