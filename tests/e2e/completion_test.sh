#!/usr/bin/env bash
# The shell completions with the real binary: `completion_test.sh CASE NELMO BUILD_DIR`. bash's
# completion function is called as bash calls it; zsh's is typed into an interactive zsh on a
# pseudo-terminal; the install puts both where the shells' own loaders find them.
set -euo pipefail
case_name=$1
nelmo=$(realpath "$2")
build=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nelmo-completion-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A USB adapter in a sysfs tree below $work/sys-root: `adapter TTY VENDOR PRODUCT SERIAL MAKER`,
# its by-id name usb-MAKER_SERIAL-if00-port0.
adapter() {
    local top=$work/sys-root usb tty=$1
    usb=$top/sys/devices/usb1/1-${#tty}$RANDOM
    mkdir -p "$usb/1-1:1.0/$tty/tty/$tty" "$top/sys/bus/usb-serial/drivers/usbserial" \
        "$top/sys/class/tty" "$top/dev/serial/by-id"
    echo "$2" >"$usb/idVendor"
    echo "$3" >"$usb/idProduct"
    echo "$4" >"$usb/serial"
    ln -s "$top/sys/bus/usb-serial/drivers/usbserial" "$usb/1-1:1.0/$tty/driver"
    ln -s "../../../$tty" "$usb/1-1:1.0/$tty/tty/$tty/device"
    ln -s "$usb/1-1:1.0/$tty/tty/$tty" "$top/sys/class/tty/$tty"
    touch "$work/node-$tty"
    ln -s "$work/node-$tty" "$top/dev/$tty"
    ln -s "../../$tty" "$top/dev/serial/by-id/usb-$5_$4-if00-port0"
}

# Two adapters of one kind (their usb:VENDOR:PRODUCT names neither), one of another, two
# profiles, a command and a host to be found; nelmo on the PATH as `nelmo`.
fixture() {
    adapter ttyACM0 10c4 ea60 C3 Silicon_Labs
    adapter ttyUSB0 0403 6001 A1 FTDI
    adapter ttyUSB1 0403 6001 B2 FTDI
    export NELMO_TEST_ROOT=$work/sys-root XDG_CONFIG_HOME=$work/xdg HOSTFILE=$work/hosts
    mkdir -p "$XDG_CONFIG_HOME/nelmo" "$work/bin" "$work/cwd/logs" "$work/cwd/data"
    printf '[board]\nline = usb:10c4:ea60\n\n[bench]\nline = /dev/ttyS0\n' \
        >"$XDG_CONFIG_HOME/nelmo/config"
    echo '127.0.0.1 probe-host' >"$HOSTFILE"
    ln -s "$nelmo" "$work/bin/nelmo"
    printf '#!/bin/sh\n' >"$work/bin/nelmo-probe-command"
    chmod +x "$work/bin/nelmo-probe-command"
    touch "$work/cwd/session.log"
    export PATH=$work/bin:$PATH
    cd "$work/cwd"
}

# Calls the completion function as bash does for the command line $1 with the cursor at its
# end: COMP_WORDS split at blanks and at ':' and '=' (COMP_WORDBREAKS), each run of those a
# word of its own.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    read -ra COMP_WORDS <<<"$(sed -E 's/([:=]+)/ \1 /g' <<<"$1")"
    [[ $1 == *[[:blank:]] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _nelmo nelmo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

case $case_name in
bash)
    fixture
    dev=$NELMO_TEST_ROOT/dev
    # shellcheck source=../../completions/nelmo.bash
    source "$root/completions/nelmo.bash"
    # The command line typed, and the replies bash is given (what follows the last ':' or
    # '=' of the word, as bash puts only that back), in the order bash shows them.
    cases=(
        "nelmo --dt" "--dtr --dtr-pulse"
        "nelmo --col" "--colour --color"
        "nelmo -l" "-l"
        "nelmo --dtr " "on off"
        "nelmo --dtr=o" "on off"
        "nelmo --fl=" "none rtscts"
        "nelmo -f " "none rtscts"
        "nelmo -qf r" "rtscts"
        "nelmo -b 1152" "115200"
        "nelmo --timestamp " "iso time delta"
        "nelmo --protocol x" "xmodem-1k xmodem"
        "nelmo --dtr-pulse " ""
        "nelmo --log se" "session.log"
        "nelmo -g se" "session.log"
        "nelmo --download-dir " "data logs"
        "nelmo --drive a=l" "logs"
        "nelmo " "exec: tcp: telnet: rfc2217: board bench $dev/ttyACM0 usb-Silicon_Labs_C3-if00-port0 usb:10c4:ea60 usb:10c4:ea60:C3 $dev/ttyUSB0 usb-FTDI_A1-if00-port0 usb:0403:6001:A1 $dev/ttyUSB1 usb-FTDI_B2-if00-port0 usb:0403:6001:B2"
        "nelmo b" "board bench"
        "nelmo -b 115200 bo" "board"
        "nelmo usb-F" "usb-FTDI_A1-if00-port0 usb-FTDI_B2-if00-port0"
        "nelmo usb:0403" "0403:6001:A1 0403:6001:B2"
        "nelmo usb:10c4:ea60:" "C3"
        "nelmo usb:10c4:ea60" "ea60 ea60:C3"
        "nelmo te" "telnet:"
        "nelmo exec:nelmo-probe" "nelmo-probe-command"
        "nelmo tcp:probe" "probe-host:"
        "nelmo rfc2217:probe-host:" ""
        "nelmo $dev/ttyU" "$dev/ttyUSB0 $dev/ttyUSB1"
        "nelmo sess" "session.log"
        "nelmo --com2 " "exec: tcp: telnet: rfc2217: $dev/ttyACM0 usb-Silicon_Labs_C3-if00-port0 usb:10c4:ea60 usb:10c4:ea60:C3 $dev/ttyUSB0 usb-FTDI_A1-if00-port0 usb:0403:6001:A1 $dev/ttyUSB1 usb-FTDI_B2-if00-port0 usb:0403:6001:B2"
        "nelmo --com2 b" ""
        "nelmo -- b" "board bench"
        "nelmo -- board " ""
        "nelmo /dev/ttyS0 " ""
        "nelmo board --timest" "--timestamp"
        "nelmo --help " ""
        "nelmo -V " ""
    )
    # As in an interactive shell: a failing command does not end it, nor an unset name.
    set +eu
    failures=0
    for ((i = 0; i < ${#cases[@]}; i += 2)); do
        complete_line "${cases[i]}"
        got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
        expected=$(printf '%s\n' ${cases[i + 1]} | sort | xargs)
        if [[ $got != "$expected" ]]; then
            echo "'${cases[i]}': got '$got', expected '${cases[i + 1]}'" >&2
            failures=$((failures + 1))
        fi
    done
    ((failures == 0)) || fail "$failures of $((${#cases[@]} / 2)) command lines"
    ;;
zsh)
    command -v zsh >/dev/null || exit 77
    fixture
    # The command line typed; the words the list must show; and a word it must not.
    cases=(
        "nelmo --dt" "--dtr --dtr-pulse DTR" "--rts"
        "nelmo -" "-b --baud -f --flow -l --list --drive" "nothing"
        "nelmo --flow " "none rtscts" "--rts"
        "nelmo -b " "115200 921600" "board"
        "nelmo " "board bench telnet: usb:10c4:ea60 usb-FTDI_A1-if00-port0 usb:0403:6001:B2 ttyUSB1" "session.log"
        "nelmo --com2 " "telnet: ttyACM0 usb:10c4:ea60:C3" "board"
        "nelmo exec:nelmo-pro" "nelmo-probe-command" "board"
        "nelmo --log se" "session.log" "board"
        "nelmo --drive a=" "data logs" "session.log"
    )
    timeout 60 zsh -f "$root/tests/e2e/completion_zsh.zsh" "$root/completions" "${cases[@]}" ||
        fail "zsh: status $?"
    ;;
install)
    # Into a prefix of one's own, and into /usr as a package builds it (DESTDIR).
    cmake --install "$build" --prefix "$work/local" >"$work/out" 2>&1 || fail "install: $(cat "$work/out")"
    DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/out" 2>&1 ||
        fail "staged install: $(cat "$work/out")"
    for file in local/share/bash-completion/completions/nelmo local/share/zsh/site-functions/_nelmo \
        stage/usr/share/bash-completion/completions/nelmo stage/usr/share/zsh/vendor-completions/_nelmo; do
        [[ -s $work/$file ]] || fail "no $file: $(cd "$work" && find . -path '*compl*' -o -name '_*')"
    done
    # bash-completion's loader and zsh's compinit find them there by the command's name.
    framework=/usr/share/bash-completion/bash_completion
    if [[ -r $framework ]]; then
        loaded=$(XDG_DATA_DIRS=$work/local/share bash -c \
            "source $framework; _completion_loader nelmo; complete -p nelmo")
        [[ $loaded == "complete -F _nelmo nelmo" ]] || fail "bash-completion loaded: $loaded"
    fi
    if command -v zsh >/dev/null; then
        loaded=$(zsh -f -c "fpath=($work/local/share/zsh/site-functions \$fpath)
            autoload -Uz compinit && compinit -u -D && print -r -- \$_comps[nelmo]")
        [[ $loaded == _nelmo ]] || fail "zsh's compinit: $loaded"
    fi
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
