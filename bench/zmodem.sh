#!/usr/bin/env bash
# ZMODEM of a 10,000,000-byte file through nelmo's program line, both directions, beside sz and
# rz between themselves on one pseudo-terminal pair (socat puts one on the slave side and execs
# the other on the master side, as nelmo's program line has the host on the slave side), in the
# same run. Every received file is compared with what was sent. Each figure is the median of
# ROUNDS runs, lrzsz's and nelmo's taken in turn, as the load of the machine moves them a lot.
# nelmo receives: the host's sz is timed from its start to its end (the host's ZRQINIT starts
# the receive). nelmo sends: from the Enter of the send prompt to the end of the host's rz.
# Usage: bench/zmodem.sh [NELMO] [BYTES] [ROUNDS]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
bytes=${2:-10000000}
rounds=${3:-5}
socket="nelmo-zmodem-bench-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib.sh"
cd "$work"
mkdir host down
head -c "$bytes" /dev/urandom >host/file.bin

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

check() {
    cmp -s host/file.bin "$1" || { echo "FAIL: $1 differs from what was sent" >&2; exit 1; }
    rm -f "$1"
}

# sz and rz between themselves: $1 on the slave side, $2 on the master side (socat's SYSTEM
# addresses, run by the shell).
lrzsz() {
    local t0 t1
    t0=$(now)
    socat SYSTEM:"$1",pty,raw,echo=0 SYSTEM:"$2",nofork >/dev/null 2>&1
    t1=$(now)
    check down/file.bin
    elapsed "$t0" "$t1"
}
lrzsz_sz_on_slave() { lrzsz "exec sz -q host/file.bin" "cd down && exec rz -q"; }
lrzsz_rz_on_slave() { lrzsz "cd down && exec rz -q" "exec sz -q host/file.bin"; }

# nelmo with the host script $1 on its program line, past the notice screen.
nelmo_start() {
    rm -f t0 t1
    tmux -L "$socket" -f /dev/null new-session -d -s bench -x 100 -y 30 \
        "cd $work && exec $nelmo --download-dir $work/down --com1 'exec:$1'"
    wait_past_notice bench "$2"
}
nelmo_stop() {
    tmux -L "$socket" send-keys -t bench C-] F8
    sleep 0.5
    tmux -L "$socket" kill-server 2>/dev/null || true
}
ended() { [[ -s $work/t1 ]]; }
wait_ended() {
    local deadline=$((SECONDS + 120))
    until ended; do
        ((SECONDS < deadline)) || { echo "FAIL: no end" >&2; pane bench >&2; exit 1; }
        sleep 0.01
    done
}

# The host waits for a key, then its sz offers the file: nelmo's rz starts by the header.
nelmo_receives() {
    nelmo_start "echo BENCH-READY; read x; cd host; date +%s.%N >../t0; sz -q file.bin; date +%s.%N >../t1; exec sleep 600" BENCH-READY
    tmux -L "$socket" send-keys -t bench Enter
    wait_ended
    local took
    took=$(elapsed "$(cat t0)" "$(cat t1)")
    wait_past_notice bench "ZMODEM receive: complete" 200
    nelmo_stop
    check down/file.bin
    echo "$took"
}

# The host's rz opens the send prompt; the file is named and sent with the Enter.
nelmo_sends() {
    nelmo_start "cd down; rz -q; date +%s.%N >../t1; exec sleep 600" "Files:"
    tmux -L "$socket" send-keys -t bench -l host/file.bin
    wait_past_notice bench "Files: host/file.bin"
    local t0
    t0=$(now)
    tmux -L "$socket" send-keys -t bench Enter
    wait_ended
    local took
    took=$(elapsed "$t0" "$(cat t1)")
    wait_past_notice bench "ZMODEM send: complete" 200
    nelmo_stop
    check down/file.bin
    echo "$took"
}

# One line of the table: "what", then the runs of lrzsz and of nelmo, each a function that
# prints its seconds; the last column is nelmo's speed as a share of lrzsz's.
row() {
    local what=$1 peer_run=$2 nelmo_run=$3 peers=() ours=() peer nelmo_median
    for ((i = 0; i < rounds; i++)); do
        peers+=("$($peer_run)")
        ours+=("$($nelmo_run)")
    done
    peer=$(printf '%s\n' "${peers[@]}" | median)
    nelmo_median=$(printf '%s\n' "${ours[@]}" | median)
    printf '%-24s %14s %14s %10s\n' "$what" "$peer" "$nelmo_median" \
        "$(awk -v p="$peer" -v n="$nelmo_median" 'BEGIN { printf "%.0f%%", 100 * p / n }')"
}

printf '%-24s %14s %14s %10s\n' "ZMODEM of $bytes bytes" "sz -> rz (s)" "nelmo (s)" "speed"
row "nelmo receives (rz)" lrzsz_sz_on_slave nelmo_receives
row "nelmo sends (sz)" lrzsz_rz_on_slave nelmo_sends
