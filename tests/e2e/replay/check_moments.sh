#!/usr/bin/env bash
# A recorded session (a log with its header line and a timing file in script's format) replayed
# at several moments: each screen equals the replay of the bytes received up to that moment,
# worked out here from the timing; the moments show different screens; and --hexdump marks
# each run of the timing with its time.
set -euo pipefail
nelmo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

pieces=(
    '0.500000' $'\033[2J\033[Hthe first screen\r\n'
    '1.000000' $'\033[7mreverse\033[m\r\n'
    '1.500000' $'\033[H\033[2Jthe second screen'
    '0.000000' $'\033[10;5Hat the same moment'
    '2.250000' $'\033[1;1H\033[Klast'
)
printf 'nelmo session log, a header line\n' >log.bin
: >timing.txt
for ((i = 0; i < ${#pieces[@]}; i += 2)); do
    printf '%s' "${pieces[i + 1]}" >>log.bin
    printf '%s %d\n' "${pieces[i]}" "$(printf '%s' "${pieces[i + 1]}" | wc -c)" >>timing.txt
done

# The bytes received by moment $1: the pieces whose time, summed from the start, is not later.
bytes_by() {
    awk -v at="$1" '{ t += $1; if (t <= at + 1e-9) n += $2 } END { print n + 0 }' timing.txt
}

# The log without its header line; read from a file, as a pipe into head -c would end tail
# with SIGPIPE.
tail -n +2 log.bin >all.bin
declare -A seen=()
for moment in 0 0.4 0.5 1.2 1.5 3.0 3.001 5.25 100; do
    head -c "$(bytes_by "$moment")" all.bin >prefix.bin
    "$nelmo" --replay prefix.bin --attributes >expected.txt
    "$nelmo" --replay log.bin --timing timing.txt --at "$moment" --attributes >at.txt
    cmp -s expected.txt at.txt || {
        echo "at $moment s the screen differs from the replay of $(stat -c %s prefix.bin) bytes:" >&2
        diff expected.txt at.txt >&2
        exit 1
    }
    seen[$(md5sum <at.txt)]=1
done
((${#seen[@]} >= 5)) || { echo "only ${#seen[@]} different screens over the moments" >&2; exit 1; }

# Without --at a timed log is replayed whole, its header line skipped.
cmp -s <("$nelmo" --replay all.bin) <("$nelmo" --replay log.bin --timing timing.txt) ||
    { echo "the whole timed log replays differently" >&2; exit 1; }

"$nelmo" --replay log.bin --at 1 >/dev/null 2>err.txt && { echo "--at without --timing ran" >&2; exit 1; }
grep -q -- '--at needs --timing' err.txt || { cat err.txt >&2; exit 1; }

"$nelmo" --hexdump log.bin --timing timing.txt >dump.txt
grep -q '^0\.500000     RX 1b 5b 32 4a 1b 5b 48 74 68 65 20 66 69 72 73 74 \.\[2J\.\[Hthe first$' dump.txt ||
    { echo "the first run is not marked with its time:" >&2; cat dump.txt >&2; exit 1; }
grep -q '^3\.000000     RX 1b 5b 48 1b 5b 32 4a' dump.txt ||
    { echo "no run at 3 s:" >&2; cat dump.txt >&2; exit 1; }
(($(grep -c '^[0-9]' dump.txt) == 4)) ||
    { echo "the pieces at the same moment are not one run:" >&2; cat dump.txt >&2; exit 1; }
