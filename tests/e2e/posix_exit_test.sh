#!/usr/bin/env bash
# `posix_exit_test.sh CASE NELMO`: the real binary in tmux, its helpers in posix_lib.sh.
# The ways out: signals, a crash, the user's terminal hanging up, the built-in shell's end.
set -euo pipefail

source "$(dirname "$0")/posix_lib.sh" "$@"

case $case_name in
sigterm)
    shell_line
    kill -TERM "$pid"
    expect_restored
    expect_status 143
    expect_exit_message
    ;;
sigint)
    shell_line
    kill -INT "$pid"
    expect_restored
    expect_status 130
    expect_exit_message
    ;;
sighup)
    shell_line
    kill -HUP "$pid"
    expect_restored
    expect_status 129
    ;;
ending_signal_USR1 | ending_signal_USR2 | ending_signal_ALRM | ending_signal_XCPU | ending_signal_RTMIN)
    # Any signal whose default would end the process takes the exit path, as SIGTERM does.
    name=${case_name#ending_signal_}
    number=$(kill -l "$name")
    shell_line
    kill -s "$name" "$pid"
    expect_restored
    expect_status $((128 + number))
    expect_exit_message
    ;;
terminal_hang_up)
    # The user's terminal goes away and no SIGHUP comes (nelmo is in a session of its own):
    # the program ends as on a hang-up instead of spinning on the dead terminal.
    command -v python3 >/dev/null || exit 77
    python3 - "$nelmo" "$limit" <<'PYTHON' || fail "no clean end after the terminal hung up"
import fcntl, os, pty, struct, subprocess, sys, termios, time
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
nelmo = subprocess.Popen([sys.argv[1], "--com1", "exec:exec sleep 600"], stdin=slave,
                         stdout=slave, stderr=slave, start_new_session=True)
os.close(slave)
deadline = time.monotonic() + float(sys.argv[2])
seen = b""
os.set_blocking(master, False)
while b"Press" not in seen and time.monotonic() < deadline:
    try:
        seen += os.read(master, 4096)
    except BlockingIOError:
        time.sleep(0.01)
os.close(master)
try:
    status = nelmo.wait(timeout=max(1.0, deadline - time.monotonic()))
except subprocess.TimeoutExpired:
    nelmo.kill()
    sys.exit("still running after the hang-up")
sys.exit(0 if status == 129 else "ended with %d" % status)
PYTHON
    ;;
crash_signal)
    shell_line
    kill -SEGV "$pid"
    expect_restored
    [[ $(cat "$work/status") -ge 128 ]] || fail "a crash ended with status $(cat "$work/status")"
    ;;
shell_exit)
    # The built-in shell's exit ends nelmo as a terminal window ends, with status 0.
    start_pane 100 30 env SHELL=/bin/sh "PS1=shell-ready$ " "$nelmo"
    wait_until "nelmo to start" nelmo_pid_known
    past_notice 'shell-ready$'
    keys 'exit' Enter
    expect_restored
    expect_status 0
    ;;
shell_end_of_file)
    start_pane 100 30 env SHELL=/bin/sh "PS1=shell-ready$ " "$nelmo"
    wait_until "nelmo to start" nelmo_pid_known
    past_notice 'shell-ready$'
    keys C-d
    expect_restored
    expect_status 0
    ;;
idle_program_ended)
    start 100 30 --com1 "exec:echo PROGRAM-ENDS"
    past_notice PROGRAM-ENDS
    expect_no_spin "after the program ended"
    keys C-] F8
    expect_restored
    ;;
job_control_stops)
    # SIGTSTP, SIGTTIN and SIGTTOU, sent as a job-control shell's user would: the user's
    # terminal is given back as at the exit (main screen) and the program stops; fg takes the
    # terminal again and paints the screen afresh; the quit key then ends it with status 0.
    tmux -L "$socket" -f /dev/null new-session -d -s nelmo -x 100 -y 30 \
        "env PS1='job-shell\$ ' HOME='$work' HISTFILE=/dev/null TERM=xterm-256color bash --noprofile --norc -i"
    wait_until "the shell" shows 'job-shell$'
    # The marker is split on the command line, which the shell shows on its screen: only the
    # program's echo of it may end the wait for the terminal.
    keys "cd '$work'; '$nelmo' --com1 'exec:echo JOB-RE\"\"ADY; exec sleep 600'" Enter
    wait_past_notice "the terminal" JOB-READY
    pid=$(pgrep -P "$(tmux -L "$socket" list-panes -t nelmo -F '#{pane_pid}')" -x nelmo) ||
        fail "no nelmo below the shell"
    alternate() { [[ $(tmux -L "$socket" display-message -p -t nelmo '#{alternate_on}') == "$1" ]]; }
    round=0
    for signal in TSTP TTIN TTOU; do
        round=$((round + 1))
        kill -s "$signal" "$pid"
        wait_until "the stop by SIG$signal" shows_times Stopped "$round"
        wait_until "the main screen after SIG$signal" alternate 0
        keys "fg" Enter
        wait_until "the terminal again after fg" alternate 1
        wait_until "the screen painted again" shows JOB-READY
        shows "ON LINE" || fail "no status line after fg"
    done
    keys "C-]" F8
    wait_until "the end" shows "NELMO Terminated..."
    alternate 0 || fail "left on the alternate screen"
    keys 'echo "FG-STATUS=$?"' Enter
    wait_until "the status" shows "FG-STATUS=0"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
