#!/usr/bin/env bash
# XMODEM of a 1,000,000-byte file over a pseudo-terminal, both directions and both modes:
# nelmo (release build, in tmux) against lrzsz's sx or rx on its program line, beside sx and rx
# between themselves on one pseudo-terminal pair (socat puts one on the slave side and execs
# the other on the master side, as nelmo's program line has the peer on the slave side). Every
# received file is compared with what was sent. Each figure is the median of ROUNDS runs,
# nelmo's and lrzsz's taken in turn, as the load of the machine moves them a lot.
# nelmo's blocks are timed from the first block line to "XMODEM Terminated"; its total from the
# Enter of the dialog, which holds the receiver's first request (ten seconds and a quiet one)
# or the wait for rx's next request.
# Usage: bench/xmodem.sh [NELMO] [BYTES] [ROUNDS]
set -euo pipefail
nelmo=$(realpath "${1:-build/release/nelmo}")
bytes=${2:-1000000}
rounds=${3:-3}
socket="nelmo-xmodem-bench-$$"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/xdg" # the settings files stay here, not in the user's home
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
head -c "$bytes" /dev/urandom >file.bin

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

# The file filled out to whole blocks with the byte $1 (octal).
padded() {
    cat file.bin
    head -c $(((128 - bytes % 128) % 128)) /dev/zero | tr '\0' "\\$1"
}

check() {
    cmp -s "$1" "$2" || { echo "FAIL: $2 differs from what was sent" >&2; exit 1; }
}

# sx and rx between themselves: $1 on the slave side, $2 on the master side.
lrzsz() {
    rm -f out.bin
    local t0 t1
    t0=$(now)
    socat EXEC:"$1",pty,raw,echo=0 EXEC:"$2",nofork >/dev/null 2>&1
    t1=$(now)
    padded 032 >expected.bin
    check expected.bin out.bin
    elapsed "$t0" "$t1"
}

screen() { tmux -L "$socket" capture-pane -p -t bench 2>/dev/null || true; }

# Polls the screen until grep with the option $1 finds $2.
wait_for_grep() {
    local deadline=$((SECONDS + 600))
    until screen | grep -q "$1" -- "$2"; do
        ((SECONDS < deadline)) || { echo "FAIL: no '$2'" >&2; screen >&2; exit 1; }
        sleep 0.02
    done
}
wait_for() { wait_for_grep -F "$1"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# nelmo with $1 on its program line; the dialog of key $2 answered with $3. Prints the seconds
# from the first block line to the end, and from the Enter to the end.
nelmo_run() {
    rm -f out.bin OUT.DAT
    tmux -L "$socket" -f /dev/null new-session -d -s bench -x 100 -y 30 \
        "cd $work && exec $nelmo --com1 'exec:$1'"
    wait_for "Press any key to continue"
    tmux -L "$socket" send-keys -t bench -l $'\033OP'
    sleep 0.5
    tmux -L "$socket" send-keys -t bench C-] "$2"
    wait_for "(Hit ENTER to cancel"
    tmux -L "$socket" send-keys -t bench -l "$3"
    local t0 t1 t2
    t0=$(now)
    tmux -L "$socket" send-keys -t bench Enter
    wait_for_grep -E "(Received|Transmitted) Block"
    t1=$(now)
    wait_for "XMODEM Terminated"
    t2=$(now)
    tmux -L "$socket" send-keys -t bench C-] F8
    sleep 0.5
    tmux -L "$socket" kill-server 2>/dev/null || true
    echo "$(elapsed "$t1" "$t2") $(elapsed "$t0" "$t2")"
}

# One line of the table: "what", then the runs of lrzsz and of nelmo, each a function that
# prints its seconds.
row() {
    local what=$1 peer_run=$2 nelmo_run=$3 peers=() blocks=() totals=() ours
    for ((i = 0; i < rounds; i++)); do
        peers+=("$($peer_run)")
        ours=$($nelmo_run)
        blocks+=("${ours% *}")
        totals+=("${ours#* }")
    done
    printf '%-28s %12s %16s %16s\n' "$what" "$(printf '%s\n' "${peers[@]}" | median)" \
        "$(printf '%s\n' "${blocks[@]}" | median)" "$(printf '%s\n' "${totals[@]}" | median)"
}

lrzsz_to_rx_crc() { lrzsz "sx -X file.bin" "rx -X -c out.bin"; }
lrzsz_to_rx() { lrzsz "sx -X file.bin" "rx -X out.bin"; }
lrzsz_from_sx_crc() { lrzsz "rx -X -c out.bin" "sx -X file.bin"; }
lrzsz_from_sx() { lrzsz "rx -X out.bin" "sx -X file.bin"; }
nelmo_receives() {
    local result
    result=$(nelmo_run "sx -X file.bin" F3 "OUT.DAT=$1")
    padded 032 >expected.bin
    check expected.bin OUT.DAT
    echo "$result"
}
nelmo_receives_crc() { nelmo_receives c; }
nelmo_receives_checksum() { nelmo_receives x; }
nelmo_transmits() {
    local result
    # rx runs once: a later byte must not start another rx over out.bin.
    result=$(nelmo_run "rx -X $1 out.bin; exec sleep 600" F4 "file.bin=x")
    padded 000 >expected.bin
    check expected.bin out.bin
    echo "$result"
}
nelmo_transmits_crc() { nelmo_transmits -c; }
nelmo_transmits_checksum() { nelmo_transmits ""; }

printf '%-28s %12s %16s %16s\n' "XMODEM of $bytes bytes" "sx -> rx (s)" "nelmo blocks (s)" \
    "nelmo total (s)"
row "nelmo receives, CRC" lrzsz_to_rx_crc nelmo_receives_crc
row "nelmo receives, checksum" lrzsz_to_rx nelmo_receives_checksum
row "nelmo transmits, CRC" lrzsz_from_sx_crc nelmo_transmits_crc
row "nelmo transmits, checksum" lrzsz_from_sx nelmo_transmits_checksum
