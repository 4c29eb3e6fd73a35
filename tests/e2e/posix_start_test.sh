#!/usr/bin/env bash
# `posix_start_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# Start-up: options, the settings and configuration files, refusals, the installed binary
# and its manual page.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

case $case_name in
installed_binary)
    # Installed into a prefix that is then moved elsewhere: the binary finds its terminal
    # description beside itself, and a shell it runs knows the terminal.
    [[ -d $(dirname "$nelmo")/terminfo ]] || exit 77
    cmake --install "$(dirname "$nelmo")" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install: $(cat "$work/install.log")"
    mv "$work/prefix" "$work/moved"
    for file in bin/nelmo share/man/man1/nelmo.1.gz share/terminfo/n/nelmo; do
        [[ -e $work/moved/$file ]] || fail "not installed: $file"
    done
    nelmo=$work/moved/bin/nelmo
    shell_line
    keys 'tput longname; echo "dirs=$TERMINFO_DIRS"' Enter
    wait_until "tput's answer" shows 'NELMO VT102 terminal'
    shows "dirs=$work/moved/share/terminfo:" || fail "the installed description is not searched"
    ;;
manual_page)
    command -v man >/dev/null || exit 77
    page=$(dirname "$0")/../../nelmo.1
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/page" 2>"$work/warnings" ||
        fail "man failed: $(cat "$work/warnings")"
    [[ ! -s $work/warnings ]] || fail "the page has faults: $(cat "$work/warnings")"
    for section in OPTIONS LINES KEYS "SET UP" "THE STATUS LINE" FILES ENVIRONMENT "EXIT STATUS"; do
        grep -q "^$section" "$work/page" || fail "no section $section"
    done
    ;;
settings_directory)
    # Started from one directory with its settings kept in another, missing at first: the
    # settings files are made there, and the directory the terminal started in stays clean.
    start 100 30 --settings "$work/config/nelmo" --com1 "exec:echo SETTINGS-READY; exec sleep 600"
    past_notice SETTINGS-READY
    for file in PARAMS.DAT DIALER.DAT; do
        [[ -s $work/config/nelmo/$file ]] || fail "no $file in the settings directory"
        [[ ! -e $work/$file ]] || fail "$file in the start directory"
    done
    ;;
settings_home)
    # Without --settings the files go to the configuration directory, which the notice screen
    # and --help name; a current directory that holds a PARAMS.DAT keeps being used.
    start 100 30 --com1 "exec:echo SETTINGS-READY; exec sleep 600"
    wait_until "the notice naming the directory" shows "both in $settings."
    past_notice SETTINGS-READY
    for file in PARAMS.DAT DIALER.DAT; do
        [[ -s $settings/$file ]] || fail "no $file in the configuration directory"
        [[ ! -e $work/$file ]] || fail "$file in the start directory"
    done
    (cd "$work" && "$nelmo" --help) >"$work/help"
    grep -qF "Settings: PARAMS.DAT and DIALER.DAT in $settings." "$work/help" ||
        fail "--help does not name $settings"
    cp "$settings/PARAMS.DAT" "$work/params.dat"
    (cd "$work" && "$nelmo" --help) >"$work/help"
    grep -qF "DIALER.DAT in the current directory." "$work/help" ||
        fail "--help does not name the current directory beside a params.dat"
    ;;
settings_refused)
    : >"$work/plain-file"
    set +e
    "$nelmo" --settings "$work/plain-file/nelmo" </dev/null >/dev/null 2>"$work/err"
    status=$?
    set -e
    [[ $status == 1 ]] || fail "status $status for a settings directory that cannot be made"
    grep -qF "cannot use the settings directory $work/plain-file/nelmo" "$work/err" || fail "$(cat "$work/err")"
    ;;
refusal_at_start)
    # A settings file of an older layout (found under its lower-case name) is refused after
    # the notice screen: the reason is printed on the restored screen, the status is 1.
    mkdir -p "$work" && head -c 183 /dev/zero >"$work/params.dat"
    start 100 30 --com1 "exec:exec sleep 600"
    answer_notice
    expect_restored
    expect_status 1
    shows "Found old version of PARAMS.DAT file." || fail "no refusal message"
    shows "Delete it and restart NELMO" || fail "no refusal message"
    ;;
config_refused)
    # A bad configuration file: one line naming the file and the line, status 2.
    mkdir -p "$settings"
    printf '[board]\nbaud = fast\n' >"$settings/config"
    set +e
    "$nelmo" board </dev/null >/dev/null 2>"$work/err"
    status=$?
    set -e
    [[ $status == 2 ]] || fail "status $status for a bad configuration file"
    [[ $(wc -l <"$work/err") == 1 ]] || fail "more than one line: $(cat "$work/err")"
    grep -qF "nelmo: $settings/config:2: invalid speed 'fast'" "$work/err" || fail "$(cat "$work/err")"
    ;;
bad_options)
    set +e
    "$nelmo" --no-such-option >/dev/null 2>"$work/err"
    status=$?
    set -e
    [[ $status == 2 ]] || fail "status $status for an unknown option"
    grep -qF "unrecognized option '--no-such-option'" "$work/err" || fail "$(cat "$work/err")"
    set +e
    "$nelmo" --baud fast >/dev/null 2>"$work/err"
    status=$?
    set -e
    [[ $status == 2 ]] || fail "status $status for a bad speed"
    set +e
    "$nelmo" --baud 99999999999 >/dev/null 2>"$work/err"
    status=$?
    set -e
    [[ $status == 2 ]] || fail "status $status for a speed beyond the driver's"
    grep -qF "invalid speed '99999999999' for --baud" "$work/err" || fail "$(cat "$work/err")"
    set +e
    "$nelmo" --printer-text >/dev/null 2>"$work/err"
    status=$?
    set -e
    [[ $status == 2 ]] || fail "status $status for --printer-text without a printer"
    # grep reads the whole text: one that left early would end a long --help with SIGPIPE.
    grep -qF "Ctrl-]" <("$nelmo" --help) || fail "--help has no key mapping"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
