#!/usr/bin/env bash
# A host of today in tmux: `todays_host_test.sh CASE NELMO`. The built-in shell line (bash as
# $SHELL) with UTF-8 text, a whiptail box, the keys as xterm sends them in vim and bash, and a
# typed character beyond ASCII. Each case polls (never sleeps blindly) for what it expects.
set -euo pipefail

source "$(dirname "$0")/lib.sh" todays "$@"

fail_details() {
    [[ -s $work/stderr ]] && { echo "--- nelmo's errors:"; cat "$work/stderr"; }
    return 0
}

# nelmo with no line, so with its built-in shell: bash without its start files, a prompt of
# its own, its settings in the work directory.
start_shell() {
    printf '#!/bin/sh\nexec bash --noprofile --norc -i\n' >"$work/shell"
    chmod +x "$work/shell"
    start_pane 100 30 env SHELL="$work/shell" PS1='host$ ' HOME="$work" "$nelmo" -q --settings "$work"
    wait_until "nelmo to start" nelmo_pid_known
    wait_until "the shell's prompt" shows 'host$'
}

written() { [[ $(sed -n 1p "$work/lines.txt") == Y1X ]]; }

# Types a command line and waits for the word it prints last.
run_command() {
    raw_keys "$1"
    keys Enter
    wait_until "$2" shows "$2"
}

case $case_name in
utf8_text)
    command -v python3 >/dev/null || exit 77
    start_shell
    run_command "python3 -c 'print(\"a\\u2013b \\u250c\\u2500\\u2510 \\u00e9\")'; echo PRINT''ED" PRINTED
    shows 'a-b ┌─┐ é' || fail "the UTF-8 text is not in code page 437 cells"
    run_command "echo still-''typing" still-typing
    ;;
whiptail_box)
    command -v whiptail >/dev/null || exit 77
    start_shell
    run_command 'echo "term=$TERM ctype=$LC_CTYPE"' 'term=n'
    shows 'term=nelmo-color ctype=C.UTF-8' || fail "not the description and locale of today"
    raw_keys 'whiptail --msgbox TODAYS-BOX 8 30'
    keys Enter
    wait_until "the box" shows TODAYS-BOX
    wait_until "the box's corner" shows '┌'
    shows '└' || fail "no box corners"
    ;;
vim_keys)
    command -v vim >/dev/null || exit 77
    start_shell
    seq 1 100 >"$work/lines.txt"
    raw_keys "vim -u NONE -N -i NONE $work/lines.txt"
    keys Enter
    wait_until "vim" shows '100L'
    # End and Home on line 1: X at its end, Y at its start; then a page down, Home and Del.
    keys End
    raw_keys 'aX'
    wait_until "insert mode" shows '-- INSERT --'
    keys Escape
    wait_until "normal mode" hides '-- INSERT --'
    keys Home
    raw_keys 'iY'
    wait_until "insert mode" shows '-- INSERT --'
    keys Escape
    wait_until "normal mode" hides '-- INSERT --'
    keys PageDown
    wait_until "the next page" hides 'Y1X'
    keys Home DC
    raw_keys ':wq'
    keys Enter
    wait_until "the file written with Y1X on line 1" written
    changes=$(diff <(seq 2 100) <(sed -n '2,$p' "$work/lines.txt") || true)
    before=$(grep '^<' <<<"$changes" | cut -c3-)
    after=$(grep '^>' <<<"$changes" | cut -c3-)
    [[ -n $before && $(wc -l <<<"$before") == 1 && ${before:1} == "$after" ]] ||
        fail "Del after PgDn did not delete one line's first digit: $changes"
    ;;
bash_meta)
    start_shell
    raw_keys 'echo one two'
    keys M-b
    raw_keys 'X'
    keys Enter
    wait_until "the edited line's output" shows 'one Xtwo'
    ;;
typed_utf8)
    start_shell
    raw_keys 'od -An -tx1 -N2'
    keys Enter
    raw_keys 'é'
    keys Enter
    wait_until "the bytes typed" shows 'c3 a9'
    ;;
*)
    echo "no case $case_name" >&2
    exit 2
    ;;
esac
