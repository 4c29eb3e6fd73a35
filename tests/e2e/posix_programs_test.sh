#!/usr/bin/env bash
# `posix_programs_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# Programs on a pty as the line: their output, environment, restarts and locale.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

case $case_name in
program_output)
    start 100 30 --com1 "exec:echo HELLO-FROM-PROGRAM; exec sleep 600"
    past_notice HELLO-FROM-PROGRAM
    ;;
program_environment)
    start 100 30 --com1 'exec:echo "term=$TERM size=$(stty size)"; tput mc5i && echo printer-silent; echo ENV-DONE; exec sleep 600'
    past_notice ENV-DONE
    shows "size=24 80" || fail "not 80x24"
    shows "term=nelmo" || shows "term=vt102" || fail "TERM not set"
    if [[ -d $(dirname "$nelmo")/terminfo ]]; then
        shows "term=nelmo" || fail "TERM is not nelmo"
        # Printer controller data goes to the printer only.
        shows printer-silent || fail "the description lacks mc5i"
    fi
    ;;
term_option)
    start 100 30 --term vt100 --com1 'exec:echo "term=$TERM"; exec sleep 600'
    past_notice term=
    shows term=vt100 || fail "--term did not reach the program"
    ;;
program_old_copies)
    # A program that closes its terminal and ignores SIGHUP: when the next key starts another
    # copy, the old one is gone and reaped.
    start 100 30 --com1 'exec:echo "COPY-$$-RUNS"; trap "" HUP; exec 0<&- 1>&- 2>&-; exec sleep 60'
    past_notice "-RUNS"
    first=$(screen | grep -o 'COPY-[0-9]*-RUNS' | head -1 | tr -dc 0-9)
    keys x
    wait_until "a second copy" shows_times 'COPY-[0-9]*-RUNS' 2
    wait_until "the old copy to end" bash -c "! test -e /proc/$first"
    zombies=$(ps -o stat= --ppid "$pid" | grep -c Z || true)
    [[ $zombies == 0 ]] || fail "$zombies zombie children of nelmo"
    ;;
program_first_key)
    # After the program ended, the first key starts it again and reaches it once.
    start 100 30 --com1 'exec:stty -echo; echo "PROGRAM-STARTS"; read l; echo "got[$l]"'
    past_notice PROGRAM-STARTS
    keys a Enter
    wait_until "the program's end" shows "got[a]"
    keys x
    wait_until "the program again" shows_times PROGRAM-STARTS 2
    keys y z Enter
    wait_until "the line" shows "got["
    wait_until "the second line" shows_times 'got\[' 2
    shows "got[xyz]" || fail "the second program got another line"
    ;;
program_locale)
    # A UTF-8 user: the program's box is drawn with the terminal's line-drawing set.
    command -v whiptail >/dev/null || exit 77
    export LC_ALL=C.UTF-8 LANG=en_GB.UTF-8
    start 100 30 --com1 'exec:echo "ctype=$(locale 2>/dev/null | grep LC_CTYPE) all=[$LC_ALL] lang=[$LANG]"; read x; exec whiptail --msgbox LOCALE-BOX 8 30'
    past_notice "ctype="
    shows 'ctype=LC_CTYPE=C ' || fail "the program's LC_CTYPE is not C"
    shows "all=[] lang=[C.UTF-8]" || fail "LC_ALL kept or the language lost"
    keys Enter
    wait_until "the box" shows LOCALE-BOX
    wait_until "the box's corner" shows "┌"
    shows "└" || fail "no box corners"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
