# What the end-to-end scripts share: `source lib.sh NAME CASE NELMO` gives the case name, the
# binary, a fresh work directory, a private tmux server, and the helpers that read its pane
# and poll (never sleep blindly) until what a test expects is there or the time limit passes.
# A script may define `fail_details` to add what it knows to a failure's report, and put the
# pids of background helpers into `helpers` to have them ended at the exit.

case_name=$2
nelmo=$(realpath "$3")
limit=${NELMO_E2E_LIMIT:-20}

command -v tmux >/dev/null || exit 77

work=$(mktemp -d "${TMPDIR:-/tmp}/nelmo-$1-e2e.XXXXXX")
# Each case keeps its device locks in a directory of its own: a lock left by another run, whose
# process number a live process has taken since, must not refuse this case's device.
export NELMO_LOCK_DIR=$work/lock
mkdir -p "$NELMO_LOCK_DIR"
socket="nelmo-$1-e2e-$$"
# A start in $work without a PARAMS.DAT keeps its settings files in the case's own
# configuration directory, never the user's; so does the configuration file.
export XDG_CONFIG_HOME="$work/xdg"
settings="$XDG_CONFIG_HOME/nelmo"
helpers=()

# Every process below the panes of this case's tmux server, deepest first.
pane_descendants() {
    local pane
    for pane in $(tmux -L "$socket" list-panes -a -F '#{pane_pid}' 2>/dev/null); do
        descendants "$pane"
    done
}
descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        descendants "$child"
        echo "$child"
    done
}

# A process that has not ended (a zombie has).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
    [[ $state != Z* ]]
}

# Waits up to $1 seconds for the processes named after it to end.
wait_gone() {
    local pid deadline=$((SECONDS + $1))
    shift
    for pid in "$@"; do
        while running "$pid" && ((SECONDS < deadline)); do sleep 0.02; done
    done
}

# What a case leaves running is asked to end (so a device lock is given back) and waited for,
# then killed, before the server goes: a hang-up reaching a sanitizer build while its leak check
# stops the world would leave that process spinning.
cleanup() {
    local left
    left=$(pane_descendants)
    if [[ -n $left ]]; then
        kill -TERM $left 2>/dev/null || true
        wait_gone 3 $left
        kill -KILL $left 2>/dev/null || true
    fi
    tmux -L "$socket" kill-server 2>/dev/null || true
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    # The work directory goes once nothing can write into it any more.
    wait_gone 3 $left "${helpers[@]}"
    rm -rf "$work"
}
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -p -t nelmo 2>/dev/null || true; }

fail() {
    echo "FAIL: $*" >&2
    if declare -F fail_details >/dev/null; then fail_details >&2; fi
    echo "--- screen:" >&2
    screen >&2
    exit 1
}

# Polls until the command succeeds.
wait_until() {
    local what=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out waiting for $what"
        sleep 0.05
    done
}

shows() { screen | grep -qF -- "$1"; }
hides() { ! shows "$1"; }
# The pane matches the basic regular expression $1; on at least $2 of its lines.
shows_match() { screen | grep -q -- "$1"; }
shows_times() { (($(screen | grep -c -- "$1") >= $2)); }
# Row N (from 0) of the pane, trailing blanks dropped by capture-pane.
row() { screen | sed -n "$(($1 + 1))p"; }
row_is() { [[ $(row "$1") == "$2" ]]; }
keys() { tmux -L "$socket" send-keys -t nelmo "$@"; }
raw_keys() { tmux -L "$socket" send-keys -t nelmo -l "$1"; }

# Starts COMMAND... in $work in a pane COLUMNS x ROWS of the private server: `start_pane
# COLUMNS ROWS COMMAND...`. The pane records the user's terminal settings before and after
# (before, after), its shell's pid (pane.pid), the command's errors (stderr) and exit status
# (status, written last), then shows PANE-DONE. The server of an earlier start of the case goes
# first, with its pane.
start_pane() {
    local columns=$1 rows=$2
    shift 2
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -f "$work/before" "$work/after" "$work/status" "$work/pane.pid"
    printf '%q ' "$@" >"$work/command"
    cat >"$work/pane.sh" <<EOF
cd "$work"
stty -g >"$work/before"
echo \$\$ >"$work/pane.pid"
$(cat "$work/command") 2>"$work/stderr"
echo \$? >"$work/status.tmp"
stty -g >"$work/after"
mv "$work/status.tmp" "$work/status"
echo PANE-DONE
exec sleep 600
EOF
    tmux -L "$socket" -f /dev/null new-session -d -s nelmo -x "$columns" -y "$rows" \
        "env PS1='$ ' SHELL=/bin/sh TERM=xterm-256color bash --noprofile --norc $work/pane.sh"
}

# Sets $pid to the nelmo process started by start_pane's pane, once there is one.
nelmo_pid_known() {
    [[ -s $work/pane.pid ]] || return 1
    pid=$(pgrep -P "$(cat "$work/pane.pid")" -x nelmo | head -1) || return 1
    [[ -n $pid ]]
}

# Polls until the pane shows $2, answering the notice screen with one F1 whenever it stands
# there; $1 names what is awaited.
wait_past_notice() {
    local deadline=$((SECONDS + limit))
    until shows "$2"; do
        if shows "Press any key to continue"; then
            raw_keys $'\033OP'
            wait_until "the notice screen to go" hides "Press any key to continue"
        fi
        ((SECONDS < deadline)) || fail "timed out waiting for $1"
        sleep 0.05
    done
}

# Waits for the notice screen and answers it with F1, which sends nothing to the line; a line
# is programmed once the notice screen has been answered.
answer_notice() {
    wait_until "the notice screen" shows "Press any key to continue"
    raw_keys $'\033OP'
    wait_until "the notice screen to go" hides "Press any key to continue"
}
