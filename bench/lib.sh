# What the bench scripts share: the text of a pane of their private tmux server ($socket), and
# the wait that answers the notice screen on the way. `source lib.sh` once $socket is set.

pane() { tmux -L "$socket" capture-pane -p -t "$1"; }

# Polls until pane $1 shows $2 (a grep pattern), at most $3 polls of 0.05 s (400), answering the
# notice screen with one F1 every two seconds while it stands there: a key sent again before
# the screen has changed would reach the shell or the host.
wait_past_notice() {
    local polls=0
    for _ in $(seq "${3:-400}"); do
        pane "$1" | grep -q -- "$2" && return 0
        if pane "$1" | grep -q 'Press any key'; then
            ((polls++ % 40 == 0)) && tmux -L "$socket" send-keys -t "$1" -l $'\033OP'
        fi
        sleep 0.05
    done
    echo "timed out waiting for '$2' in $1" >&2
    pane "$1" >&2
    exit 1
}
