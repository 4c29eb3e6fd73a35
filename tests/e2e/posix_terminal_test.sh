#!/usr/bin/env bash
# The real binary in tmux: `posix_terminal_test.sh CASE NELMO`. Each case starts nelmo in a
# pane of a private tmux server, drives it with send-keys, reads it with capture-pane, and
# polls (never sleeps blindly) until what it expects shows up or the time limit passes.
set -euo pipefail

source "$(dirname "$0")/lib.sh" posix "$@"

fail_details() {
    [[ -s $work/stderr ]] && { echo "--- nelmo's errors:"; cat "$work/stderr"; }
    return 0
}

file_exists() { [[ -s $1 ]]; }

# Starts nelmo in a pane of COLUMNSxROWS; the pane records the user's terminal settings
# before and after, and nelmo's exit status. `launch` does not wait for nelmo to be seen
# running (a refused start ends at once).
start() {
    launch "$@"
    wait_until "nelmo to start" nelmo_pid_known
}

launch() {
    local columns=$1 rows=$2
    shift 2
    start_pane "$columns" "$rows" "$nelmo" "$@"
}

# Past the notice screen, once start-up shows one: F1 starts the terminal and sends nothing.
past_notice() { wait_past_notice "'$1'" "$1"; }

ended() { [[ -s $work/status ]]; }

expect_restored() {
    wait_until "nelmo to end" ended
    cmp -s "$work/before" "$work/after" || fail "stty -g differs: $(cat "$work/before") / $(cat "$work/after")"
    wait_until "the main screen back" shows PANE-DONE
    local modes
    modes=$(tmux -L "$socket" display-message -p -t nelmo '#{alternate_on} #{cursor_flag}')
    [[ $modes == "0 1" ]] || fail "alternate screen and cursor flag after the end: $modes"
}

# The words of the ending are on the main screen, after the restore.
expect_exit_message() {
    shows "NELMO Terminated..." || fail "no exit message"
}

expect_status() {
    local status
    status=$(cat "$work/status")
    [[ $status == "$1" ]] || fail "exit status $status, expected $1 ($(cat "$work/stderr"))"
}

# Fails when nelmo used more than a tenth of a CPU over one second: it must sleep while it
# waits, whatever it waits for. (A measuring span, not a wait for something to happen.)
expect_no_spin() {
    local what=$1 hz before after
    hz=$(getconf CLK_TCK)
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep 1
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    ((after - before <= hz / 10)) || fail "$what: $((after - before)) ticks of 1/$hz s in one second"
}


shell_line() { start 100 30 --com1 "exec:PS1='sh-ready$ ' exec /bin/sh"; past_notice 'sh-ready$'; }

# A serial device: one end of a socat pseudo-terminal pair; the test talks on the other.
device_pair() {
    command -v socat >/dev/null || exit 77
    socat pty,raw,echo=0,link="$work/dev" pty,raw,echo=0,link="$work/far" 2>"$work/socat.log" &
    helpers+=($!)
    socat_pid=$!
    wait_until "the device pair" test -e "$work/far"
    wait_until "the device pair" test -e "$work/dev"
}

stty_of_device() { stty -F "$work/dev" -a 2>/dev/null; }

# The UUCP lock file of the device behind the link.
device_lock() {
    local name
    name=$(readlink -f "$work/dev")
    name=${name#/dev/}
    echo "$NELMO_LOCK_DIR/LCK..${name//\//_}"
}

device_has() { stty_of_device | grep -qE -- "$1"; }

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

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status"; }
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$pid/io"; }
has_read() { (($(bytes_read) >= $1)); }
# nelmo has read nothing more over a quarter of a second.
stopped_reading() {
    local before
    before=$(bytes_read)
    sleep 0.25
    (($(bytes_read) == before))
}

# The quit key ends nelmo within the time the test allows (tmux's delivery included).
quit_within() {
    local most_ms=$1 started ended_at
    started=$(date +%s%N)
    keys C-] F8
    wait_until "nelmo to end after the quit key" ended
    ended_at=$(date +%s%N)
    (((ended_at - started) / 1000000 <= most_ms)) ||
        fail "the quit key took $(((ended_at - started) / 1000000)) ms"
}

# A printer that never reads, fed more than the pipe holds in printer controller mode.
printer_never_reads() {
    start 100 30 --com1 "exec:stty -echo; echo PRINT-READY; read x; printf '\\033[5i'; head -c 200000 /dev/zero | tr '\\0' x; printf '\\033[4i'; exec sleep 999" --printer '|exec sleep 1000'
    past_notice PRINT-READY
    keys Enter
    wait_until "the printer's pipe to fill" has_read 65536
    wait_until "the terminal to wait for the printer" stopped_reading
    expect_no_spin "waiting for the printer"
}

# Pastes a file into the pane, as a user's paste reaches the program.
paste_file() {
    tmux -L "$socket" load-buffer "$1"
    tmux -L "$socket" paste-buffer -d -t nelmo
}

# A TCP port of the loopback that nothing listens on now.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { [[ -n $(ss -Hltn "sport = :$1" 2>/dev/null) ]]; }

# ser2net on the loopback, in front of the device end of the pair: a raw accepter on
# $raw_port and an RFC 2217 one on $rfc_port. It stops by itself after two minutes.
ser2net_start() {
    command -v ser2net >/dev/null || exit 77
    : "${raw_port:=$(free_port)}" "${rfc_port:=$(free_port)}"
    cat >"$work/ser2net.yaml" <<YAML
connection: &raw
  accepter: tcp,127.0.0.1,$raw_port
  connector: serialdev,$(readlink -f "$work/dev"),9600n81,local
  options:
    kickolduser: true
connection: &rfc2217
  accepter: telnet(rfc2217),tcp,127.0.0.1,$rfc_port
  connector: serialdev,$(readlink -f "$work/dev"),9600n81,local
  options:
    kickolduser: true
YAML
    timeout 120 ser2net -n -u -c "$work/ser2net.yaml" >"$work/ser2net.log" 2>&1 &
    ser2net_pid=$!
    helpers+=("$ser2net_pid")
    wait_until "ser2net to listen" listening "$raw_port"
    wait_until "ser2net to listen" listening "$rfc_port"
}
ser2net_stop() {
    kill "$ser2net_pid"
    wait "$ser2net_pid" 2>/dev/null || true
}

# The scripted telnet server of the tests in MODE, its files in $work/telnet.
telnet_server() {
    command -v python3 >/dev/null || exit 77
    mkdir -p "$work/telnet"
    python3 "$(dirname "$0")/telnet_server.py" "$1" "$work/telnet" 2>"$work/telnet/errors" &
    helpers+=($!)
    wait_until "the telnet server" test -s "$work/telnet/port"
    telnet_port=$(cat "$work/telnet/port")
}
# The DTR values of the SET-CONTROL commands logged, in order (9 off, 8 on).
dtr_controls_are() {
    [[ $(grep -xE "sb 44 5 (8|9)" "$work/telnet/log" | awk '{ print $4 }' | xargs) == "$1" ]]
}
telnet_logged() { grep -qxF -- "$1" "$work/telnet/log"; }

# The hostile peer of the tests in MODE (line_peer.py), its files in $work/peer.
line_peer() {
    command -v python3 >/dev/null || exit 77
    rm -rf "$work/peer"
    mkdir -p "$work/peer"
    python3 "$(dirname "$0")/line_peer.py" "$1" "$work/peer" 2>"$work/peer.errors" &
    helpers+=($!)
    wait_until "the peer" test -s "$work/peer/port"
    peer_port=$(cat "$work/peer/port")
}

# SIGTERM ends nelmo within the time the test allows, with its status.
term_within() {
    local most_ms=$1 started ended_at
    started=$(date +%s%N)
    kill -TERM "$pid"
    wait_until "nelmo to end after SIGTERM" ended
    ended_at=$(date +%s%N)
    (((ended_at - started) / 1000000 <= most_ms)) ||
        fail "SIGTERM took $(((ended_at - started) / 1000000)) ms"
    expect_status 143
}
expect_logged() { wait_until "the server to log '$1'" telnet_logged "$1"; }

# A start refused with status 1 and one line naming TEXT, the terminal as it was.
expect_refusal() {
    expect_restored
    expect_status 1
    grep -qF -- "$1" "$work/stderr" || fail "unclear refusal: $(cat "$work/stderr")"
    [[ $(wc -l <"$work/stderr") == 1 ]] || fail "more than one line: $(cat "$work/stderr")"
}

# A PARAMS.DAT of the built-in settings with bytes changed: OFFSET=HEX ...
settings_file() {
    start 100 30 --com1 "exec:exec sleep 600"
    answer_notice
    keys C-] F8
    wait_until "nelmo to end" ended
    local change
    for change in "$@"; do
        printf "\\x${change#*=}" | dd of="$settings/PARAMS.DAT" bs=1 seek=$((${change%=*})) conv=notrunc status=none
    done
}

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
installed_binary)
    # Installed into a prefix that is then moved elsewhere: the binary finds its terminal
    # description beside itself, and a shell it runs knows the terminal.
    [[ -d $(dirname "$nelmo")/terminfo ]] || exit 77
    cmake --install "$(dirname "$nelmo")" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install: $(cat "$work/install.log")"
    mv "$work/prefix" "$work/moved"
    for file in bin/nelmo share/man/man1/nelmo.1 share/terminfo/n/nelmo; do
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
ending_signal_*)
    # Any signal whose default would end the process takes the exit path, as SIGTERM does.
    name=${case_name#ending_signal_}
    number=$(kill -l "$name")
    shell_line
    kill -s "$name" "$pid"
    expect_restored
    expect_status $((128 + number))
    expect_exit_message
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
small_terminal)
    start 60 20 --com1 "exec:echo BIG-ENOUGH-NOW; exec sleep 600"
    wait_until "the size message" shows "needs a terminal of at least 80 columns and 25 rows"
    tmux -L "$socket" resize-window -t nelmo -x 100 -y 30
    past_notice BIG-ENOUGH-NOW
    ;;
device_line_parameters)
    device_pair
    start 100 30 --com1 "$work/dev"
    answer_notice
    wait_until "the line parameters" device_has 'speed 300 baud'
    # A pseudo-terminal keeps 8 data bits and no parity whatever it is asked; speed and
    # stop bits it keeps.
    stty_of_device | grep -qw -- -cstopb || fail "two stop bits: $(stty_of_device)"
    stty_of_device | grep -qw inpck || fail "parity errors not checked: $(stty_of_device)"
    stty_of_device | grep -qw -- -ixon || fail "the driver does flow control: $(stty_of_device)"
    stty_of_device | grep -qw parmrk || fail "errors are not marked: $(stty_of_device)"
    stty_of_device | grep -qw clocal || fail "modem control lines in use: $(stty_of_device)"
    printf 'FROM-THE-DEVICE\r\n' >"$work/far"
    past_notice FROM-THE-DEVICE
    ;;
device_pinned_speed)
    device_pair
    start 100 30 --com1 "$work/dev" --baud 115200
    wait_until "the pinned speed" device_has 'speed 115200 baud'
    ;;
device_usual_command_line)
    # The line without an option, the speed by its letter, and no wait at the notice screen.
    device_pair
    start 100 30 -q -b 115200 "$work/dev"
    wait_until "the speed of -b" device_has 'speed 115200 baud'
    printf 'READY\r\n' >"$work/far"
    wait_until "the host's text without a key at the notice" shows READY
    timeout "$limit" head -c 2 "$work/far" >"$work/received" &
    reader=$!
    keys 'ok'
    wait "$reader" || fail "nothing arrived at the device"
    [[ $(cat "$work/received") == ok ]] || fail "the device got '$(cat "$work/received")'"
    ;;
device_profile)
    # A profile of the configuration file names the device and its options; the command line's
    # options win over it.
    device_pair
    mkdir -p "$settings"
    printf '# bench\nbaud = 300\n\n[bench]\nline = %s\nbaud = 57600\nquiet\n' "$work/dev" >"$settings/config"
    start 100 30 -b 115200 bench
    wait_until "the command line's speed" device_has 'speed 115200 baud'
    printf 'PROFILE-READY\r\n' >"$work/far"
    wait_until "the host's text without a key at the notice" shows PROFILE-READY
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
device_typed_keys)
    device_pair
    start 100 30 --com1 "$work/dev"
    printf 'READY\r\n' >"$work/far"
    past_notice READY
    timeout "$limit" head -c 5 "$work/far" >"$work/received" &
    reader=$!
    keys 'hello'
    wait "$reader" || fail "nothing arrived at the device"
    [[ $(cat "$work/received") == hello ]] || fail "the device got '$(cat "$work/received")'"
    ;;
device_second_instance)
    device_pair
    start 100 30 --com1 "$work/dev"
    answer_notice
    wait_until "the line parameters" device_has 'speed 300 baud'
    set +e
    "$nelmo" --com1 "$work/dev" </dev/null >"$work/second.out" 2>"$work/second.err"
    status=$?
    set -e
    [[ $status == 1 ]] || fail "the second instance ended with $status"
    grep -qF "is in use by nelmo (process $pid)" "$work/second.err" ||
        fail "unclear refusal: $(cat "$work/second.err")"
    ;;
device_uucp_lock)
    # The lock file is named after the device itself, not the link the user gave, so a
    # program opening the device by its own name sees it; a lock whose process is gone is
    # taken over.
    device_pair
    lock=$(device_lock)
    sleep 600 &
    holder=$!
    helpers+=("$holder")
    wait_until "the holder to run" grep -qx sleep "/proc/$holder/comm"
    printf '%10d\n' "$holder" >"$lock"
    set +e
    "$nelmo" --com1 "$work/dev" </dev/null >"$work/refused.out" 2>"$work/refused.err"
    status=$?
    set -e
    [[ $status == 1 ]] || { rm -f "$lock"; fail "nelmo ended with $status despite $lock"; }
    grep -qF "is in use by sleep (process $holder)" "$work/refused.err" ||
        { rm -f "$lock"; fail "unclear refusal: $(cat "$work/refused.err")"; }
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    start 100 30 --com1 "$work/dev"
    answer_notice
    wait_until "the line parameters" device_has 'speed 300 baud'
    [[ $(tr -d ' \n' <"$lock") == "$pid" ]] || fail "the stale lock was not taken: $(cat "$lock")"
    keys C-] F8
    expect_restored
    [[ ! -e $lock ]] || fail "the lock stayed after the end"
    ;;
device_unplugged)
    device_pair
    start 100 30 --com1 "$work/dev"
    printf 'BEFORE\r\n' >"$work/far"
    past_notice BEFORE
    lock=$(device_lock)
    kill "$socat_pid"
    wait_until "the device to go" bash -c "! test -e $work/far"
    wait_until "the lock of the gone device to go" test ! -e "$lock"
    expect_no_spin "with the device gone"
    # Another pair takes the freed nodes, so the device comes back as another node.
    socat pty,raw,echo=0,link="$work/other1" pty,raw,echo=0,link="$work/other2" 2>/dev/null &
    helpers+=($!)
    wait_until "the other pair" test -e "$work/other2"
    device_pair
    wait_until "the device to be taken again" device_has 'speed 300 baud'
    printf 'AFTER-RECONNECT\r\n' >"$work/far"
    wait_until "bytes from the device again" shows AFTER-RECONNECT
    # The lock follows the device to the node it came back as.
    lock=$(device_lock)
    [[ $(tr -d ' \n' <"$lock" 2>/dev/null) == "$pid" ]] || fail "the device back at $lock is not locked"
    kill -0 "$pid" || fail "nelmo ended"
    ;;
device_own_terminal)
    # The user's own terminal as the line, by /dev/tty and by the path of the standard input:
    # refused before its settings are touched.
    for own in /dev/tty /dev/stdin; do
        launch 100 30 --com1 "$own"
        expect_refusal "$own: is the terminal nelmo runs in"
    done
    ;;
printer_own_terminal)
    # The user's own terminal as the printer: refused at start, so that a host's print never
    # writes into the user's screen.
    for own in /dev/tty /dev/stdout; do
        launch 100 30 --com1 "exec:exec sleep 600" --printer "$own"
        expect_refusal "cannot open the printer $own: it is the terminal nelmo runs in"
    done
    ;;
device_speed_not_taken)
    # A pseudo-terminal does not take a speed without a termios constant: refused before the
    # terminal is taken over, naming the device and the speed.
    device_pair
    launch 100 30 --com1 "$work/dev" --baud 12345
    expect_refusal "$work/dev: the driver does not take the speed 12345 bit/s"
    ;;
device_reused_number)
    # The device pair dies by SIGKILL, its link left behind, and an unrelated program gets the
    # same pseudo-terminal number: it is never opened, nor given the keys typed meanwhile. A
    # link made anew is taken, and the keys reach it once, in order.
    command -v python3 >/dev/null || exit 77
    device_pair
    start 100 30 --com1 "$work/dev"
    printf 'BEFORE\r\n' >"$work/far"
    past_notice BEFORE
    number=$(readlink "$work/dev")
    kill -KILL "$socat_pid"
    # Whole names: /dev/pts/1 must not match the pane's /dev/pts/12.
    wait_until "the device to go" bash -c "! readlink /proc/$pid/fd/* | grep -qxF '$number'"
    python3 - "$number" "$work/stranger" <<'PYTHON' &
import os, sys, time, pty, termios
wanted, out = sys.argv[1], sys.argv[2]
# Numbers go lowest first; other tests may hold the wanted one a while.
held = []
give_up = time.monotonic() + 10
while True:
    master, slave = pty.openpty()
    if os.ttyname(slave) == wanted:
        break
    held.append((master, slave))
    if len(held) > 20:
        for fds in held:
            os.close(fds[0]), os.close(fds[1])
        held = []
        time.sleep(0.05)
    if time.monotonic() > give_up:
        open(out + ".skip", "w").close()
        sys.exit(0)
speed = termios.tcgetattr(slave)[5]
open(out + ".ready", "w").close()
os.set_blocking(master, False)
got = b""
end = time.monotonic() + 30
while time.monotonic() < end and not os.path.exists(out + ".stop"):
    try:
        got += os.read(master, 100)
    except BlockingIOError:
        time.sleep(0.05)
changed = termios.tcgetattr(slave)[5] != speed
open(out, "w").write("got=%r changed=%s\n" % (got, changed))
PYTHON
    helpers+=($!)
    wait_until "the stranger" bash -c "test -e $work/stranger.ready || test -e $work/stranger.skip"
    [[ -e $work/stranger.skip ]] && exit 77
    keys 'abc'
    # Long enough for several attempts to reopen (one a second) and a transmitter time-out.
    sleep 3
    touch "$work/stranger.stop"
    wait_until "the stranger's report" file_exists "$work/stranger"
    grep -qF "got=b'' changed=False" "$work/stranger" || fail "the stranger was touched: $(cat "$work/stranger")"
    rm -f "$work/dev" "$work/far"
    device_pair
    timeout "$limit" head -c 3 "$work/far" >"$work/received" ||
        fail "nothing arrived at the device that came back"
    [[ $(cat "$work/received") == abc ]] || fail "the device that came back got '$(cat "$work/received")'"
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
line_floods)
    # A peer that floods the line with what never displays a character (escape sequences on
    # a tcp: line, RFC 2217 notifications on an rfc2217: line): the quit key and SIGTERM still
    # end the program at once.
    for kind in tcp rfc2217; do
        for way in quit_within term_within; do
            [[ $kind == tcp ]] && line_peer sequences || line_peer modemstate
            start 100 30 --com1 "$kind:127.0.0.1:$peer_port"
            answer_notice
            wait_until "the flood" test -e "$work/peer/flowing"
            "$way" 1000
            expect_restored
        done
    done
    ;;
tcp_peer_reset)
    # A peer that sends 2000 bytes and resets the connection: the bytes are shown and CD
    # drops at once, the terminal does not spin, and the quit key ends it.
    line_peer reset
    start 100 30 --com1 "tcp:127.0.0.1:$peer_port"
    answer_notice
    touch "$work/peer/go"
    wait_until "the peer's reset" test -e "$work/peer/flowing"
    reset_at=$(date +%s%N)
    wait_until "the bytes before the reset" shows RESET-TAIL
    wait_until "CD to drop" hides " CD"
    handled_ms=$((($(date +%s%N) - reset_at) / 1000000))
    ((handled_ms <= 1000)) || fail "the reset was handled after $handled_ms ms"
    expect_no_spin "after the reset"
    quit_within 1000
    expect_restored
    ;;
network_refused)
    # Nothing listens, or the name is unknown: refused before the terminal is taken over.
    port=$(free_port)
    launch 100 30 --com1 "tcp:127.0.0.1:$port"
    expect_refusal "nelmo: tcp:127.0.0.1:$port: Connection refused"
    launch 100 30 --com1 "telnet:no-such-host.invalid:23"
    expect_refusal "nelmo: telnet:no-such-host.invalid:23: "
    ;;
network_slow_connect)
    # A listener whose queue is full never answers: Ctrl-C ends the wait at once, and
    # otherwise it ends with a refusal after the time-out.
    command -v python3 >/dev/null || exit 77
    python3 - "$work/slow" <<'PYTHON' &
import os, socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(0)
held = []
for _ in range(4):
    c = socket.socket()
    c.setblocking(False)
    c.connect_ex(s.getsockname())
    held.append(c)
time.sleep(0.5)
open(sys.argv[1] + ".tmp", "w").write(str(s.getsockname()[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(40)
PYTHON
    helpers+=($!)
    wait_until "the full listener" file_exists "$work/slow"
    port=$(cat "$work/slow")
    start 100 30 --com1 "tcp:127.0.0.1:$port"
    kill -INT "$pid"
    expect_restored
    expect_status 130
    launch 100 30 --com1 "rfc2217:127.0.0.1:$port"
    expect_refusal "nelmo: rfc2217:127.0.0.1:$port: no answer within 5 s"
    ;;
ser2net_raw)
    # Through ser2net's raw accepter: keys reach the far end, and 1 MB from the far end
    # reaches the printer intact in printer controller mode.
    device_pair
    ser2net_start
    start 100 30 --com1 "tcp:127.0.0.1:$raw_port" --printer "$work/printed"
    answer_notice
    wait_until "the connection's CD" shows "CD"
    timeout "$limit" head -c 5 "$work/far" >"$work/received" &
    reader=$!
    keys hello
    wait "$reader" || fail "nothing arrived at the far end"
    [[ $(cat "$work/received") == hello ]] || fail "the far end got '$(cat "$work/received")'"
    head -c 786432 /dev/urandom | base64 -w 76 | sed 's/$/\r/' >"$work/megabyte"
    { printf '\033[5i'; cat "$work/megabyte"; printf '\033[4iRAW-DONE\r\n'; } >"$work/far"
    wait_until "the end of the megabyte" shows RAW-DONE
    cmp -s "$work/megabyte" "$work/printed" ||
        fail "the printer got $(stat -c %s "$work/printed") bytes, not the $(stat -c %s "$work/megabyte") sent"
    ;;
ser2net_reconnect)
    # ser2net stops: CD drops; keys typed meanwhile reach the far end once, in order, when
    # it is back.
    device_pair
    ser2net_start
    start 100 30 --com1 "tcp:127.0.0.1:$raw_port"
    answer_notice
    wait_until "the connection's CD" shows "CD"
    ser2net_stop
    wait_until "CD to drop" hides "CD"
    keys a b c
    ser2net_start
    timeout "$limit" head -c 3 "$work/far" >"$work/received" ||
        fail "nothing arrived after the reconnection"
    [[ $(cat "$work/received") == abc ]] || fail "the far end got '$(cat "$work/received")'"
    wait_until "CD again" shows "CD"
    sleep 1
    timeout 1 cat "$work/far" >"$work/more" || true
    [[ ! -s $work/more ]] || fail "more arrived: $(od -c "$work/more")"
    ;;
ser2net_rfc2217)
    # The stored line parameters (4800 bit/s, two stop bits) reach the far port, again after
    # ser2net restarts; --baud pins the speed.
    device_pair
    ser2net_start
    settings_file 0x0E=01 0x9E=C7
    start 100 30 --com1 "rfc2217:127.0.0.1:$rfc_port"
    answer_notice
    wait_until "the stored speed at the far port" device_has 'speed 4800 baud'
    stty_of_device | grep -qw cstopb || fail "one stop bit at the far port: $(stty_of_device)"
    ser2net_stop
    stty -F "$work/dev" 9600 -cstopb
    ser2net_start
    wait_until "the speed again after the reconnection" device_has 'speed 4800 baud'
    printf 'FROM-FAR-PORT\r\n' >"$work/far"
    wait_until "bytes from the far port" shows FROM-FAR-PORT
    keys C-] F8
    expect_restored
    start 100 30 --com1 "rfc2217:127.0.0.1:$rfc_port" --baud 57600
    answer_notice
    wait_until "the pinned speed at the far port" device_has 'speed 57600 baud'
    ;;
telnet_negotiation)
    # The options of a terminal session agreed, unknown ones refused, the terminal type and
    # window size told, IAC undoubled on the way in and doubled on the way out.
    telnet_server terminal
    start 100 30 --com1 "telnet:127.0.0.1:$telnet_port"
    answer_notice
    wait_until "the server's text" shows TELNET-READY
    shows "IAC-IN[⌂]" || fail "the doubled IAC did not arrive as one byte"
    for item in "WILL 0" "DO 0" "WILL 3" "DO 3" "WILL 24" "WILL 31" "DO 1" "WONT 99" "DONT 98" \
        "sb 24 0 86 84 49 48 50" "sb 31 0 80 0 24"; do
        expect_logged "$item"
    done
    raw_keys $'\u00a0'
    keys Enter
    expect_logged "data 13"
    grep -A1 -xF "data 255" "$work/telnet/log" | grep -qxF "data 13" ||
        fail "the IAC typed did not arrive as one byte: $(grep data "$work/telnet/log" | xargs)"
    ! grep -qxF "data 0" "$work/telnet/log" || fail "a NUL after CR in binary mode"
    ;;
rfc2217_notifications)
    # The far port's modem lines on the status line, a parity error marked, the break key as
    # SET-CONTROL.
    telnet_server comport
    settings_file 0x0F=01 0x1B=01
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --baud 19200 --format 7N1
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    expect_logged "sb 44 1 0 0 75 0"
    for item in "sb 44 2 7" "sb 44 3 1" "sb 44 4 1" "sb 44 5 8" "sb 44 5 11" "sb 44 10 30"; do
        expect_logged "$item"
    done
    wait_until "the modem lines" shows "DSR CTS CD"
    touch "$work/telnet/cd-drop"
    wait_until "CD to drop" shows_match 'DSR CTS *$\|DSR CTS  '
    touch "$work/telnet/parity"
    wait_until "the byte after the break" shows "Q"
    shows "▒Q" || fail "the byte with a parity error is not marked: $(screen | grep Q)"
    keys C-] F7
    expect_logged "sb 44 5 5"
    expect_logged "sb 44 5 6"
    ;;
rfc2217_baud_alone)
    # --baud alone means 8N1; --format gives data bits, parity and stop bits of its own.
    telnet_server comport
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --baud 19200
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    for item in "sb 44 1 0 0 75 0" "sb 44 2 8" "sb 44 3 1" "sb 44 4 1"; do
        expect_logged "$item"
    done
    ;;
rfc2217_format)
    telnet_server comport
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --format 7E2
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    for item in "sb 44 2 7" "sb 44 3 3" "sb 44 4 2"; do
        expect_logged "$item"
    done
    ;;
device_pinned_format)
    # A pseudo-terminal keeps its stop bits: --format 8N2 reaches the device.
    device_pair
    start 100 30 --com1 "$work/dev" --format 8N2
    answer_notice
    wait_until "two stop bits" device_has '[^-]cstopb'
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
    wait_until "the size message" shows "needs a terminal of at least 80 columns and 25 rows"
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
job_control_stops)
    # SIGTSTP, SIGTTIN and SIGTTOU, sent as a job-control shell's user would: the user's
    # terminal is given back as at the exit (main screen) and the program stops; fg takes the
    # terminal again and paints the screen afresh; the quit key then ends it with status 0.
    tmux -L "$socket" -f /dev/null new-session -d -s nelmo -x 100 -y 30 \
        "env PS1='job-shell\$ ' HOME='$work' HISTFILE=/dev/null TERM=xterm-256color bash --noprofile --norc -i"
    wait_until "the shell" shows 'job-shell$'
    keys "cd '$work'; '$nelmo' --com1 'exec:echo JOB-READY; exec sleep 600'" Enter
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
rfc2217_modem_lines)
    # DTR and RTS off and RTS/CTS flow control at the start, then the keys, as SET-CONTROL.
    telnet_server comport
    start 100 30 --com1 "rfc2217:127.0.0.1:$telnet_port" --dtr off --rts off --flow rtscts
    answer_notice
    wait_until "the port settings" shows COMPORT-READY
    for item in "sb 44 5 3" "sb 44 5 9" "sb 44 5 12"; do expect_logged "$item"; done
    ! telnet_logged "sb 44 5 8" || fail "DTR raised at the start"
    keys C-] C-d
    expect_logged "sb 44 5 8"
    wait_until "the notice of the lines" shows "DTR on  RTS off"
    keys C-] C-g
    expect_logged "sb 44 5 11"
    keys C-] C-p
    wait_until "the pulse to end" dtr_controls_are "9 8 9 8"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
