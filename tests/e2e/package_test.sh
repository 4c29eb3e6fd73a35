#!/usr/bin/env bash
# The Debian package of a build tree: `package_test.sh CASE BUILD_DIR`. The package is made
# by cpack from the build the tests run in (no second build), in a work directory of its own.
set -euo pipefail
case_name=$1
build=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/nelmo-package-e2e.XXXXXX")
installed=0
# A clean shell's search path: the installed program, never the build tree's.
plain=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin)

cleanup() {
    # A case that stops between the install and the removal leaves the machine as it was.
    if ((installed)); then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -o DPkg::Lock::Timeout=60 nelmo \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $work/out ]]; then
        echo "--- output:" >&2
        cat "$work/out" >&2
    fi
    exit 1
}
# Runs a command, its output kept for the report if it fails.
run() {
    local what=$1
    shift
    "$@" >"$work/out" 2>&1 || fail "$what"
    : >"$work/out"
}
skip() {
    echo "SKIP: $*"
    exit 77
}

# The package, made into $work/package; its path in $deb.
make_package() {
    command -v dpkg-shlibdeps >/dev/null || skip "no dpkg-shlibdeps (dpkg-dev)"
    run "cpack failed" cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package"
    deb=$(echo "$work"/package/nelmo_*.deb)
    [[ -f $deb ]] || fail "no package made"
}

case $case_name in
deb_install)
    # Installed with apt-get, the program, its terminal description and its manual are found
    # from a clean shell, and the shell completions are where bash and zsh load them from;
    # removed, it leaves none of its files.
    (($(id -u) == 0)) || skip "installing a package needs root"
    make_package
    # The package is one for the whole machine: parallel runs take turns.
    mkdir -p /run/lock
    exec 9>/run/lock/nelmo-package-e2e.lock
    flock -w 120 9 || fail "another run kept the package lock"
    if dpkg-query -W -f='${Status}' nelmo 2>/dev/null | grep -q 'ok installed'; then
        skip "a nelmo package is installed on this machine; it is left alone"
    fi
    if "${plain[@]}" tput -T nelmo longname >/dev/null 2>&1; then
        skip "this machine already has a nelmo terminal description"
    fi
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$' >"$work/contents"
    while read -r file; do
        [[ ! -e $file && ! -L $file ]] || skip "$file is already on this machine"
    done <"$work/contents"

    installed=1
    run "apt-get install failed" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -o DPkg::Lock::Timeout=60 "$deb"
    dpkg -L nelmo >"$work/listed"
    for file in /usr/bin/nelmo /usr/share/terminfo/n/nelmo /usr/share/man/man1/nelmo.1.gz \
        /usr/share/bash-completion/completions/nelmo /usr/share/zsh/vendor-completions/_nelmo \
        /usr/share/doc/nelmo/copyright /usr/share/doc/nelmo/changelog.gz; do
        grep -qx "$file" "$work/listed" || fail "the package has no $file"
    done
    version=$(dpkg-deb -f "$deb" Version)
    # The telnet library is loaded by the program, not named by the binary: the package says
    # it needs it.
    [[ $(dpkg-deb -f "$deb" Depends) == *libtelnet2* ]] ||
        fail "the package does not depend on libtelnet2"
    [[ $(cd / && "${plain[@]}" sh -c 'command -v nelmo') == /usr/bin/nelmo ]] ||
        fail "a clean shell does not find /usr/bin/nelmo"
    [[ $(cd / && "${plain[@]}" nelmo --version) == "nelmo $version" ]] ||
        fail "nelmo --version is not nelmo $version"
    [[ $("${plain[@]}" tput -T nelmo longname) == 'NELMO VT102 terminal' ]] ||
        fail "tput does not find the description"
    [[ $("${plain[@]}" man -w nelmo 2>/dev/null) == /usr/share/man/man1/nelmo.1.gz ]] ||
        fail "man does not find the manual"

    run "apt-get purge failed" env DEBIAN_FRONTEND=noninteractive \
        apt-get purge -y -o DPkg::Lock::Timeout=60 nelmo
    installed=0
    ! dpkg-query -W -f='${Status}' nelmo 2>/dev/null | grep -q 'ok installed' ||
        fail "still installed after the purge"
    # Every file is gone, and every directory left belongs to another package.
    while read -r path; do
        [[ $path == /. ]] && continue
        if [[ -L $path || -f $path ]]; then
            fail "left after the purge: $path"
        elif [[ -d $path ]] && ! dpkg -S "$path" >/dev/null 2>&1; then
            fail "directory left after the purge: $path"
        fi
    done <"$work/listed"
    ;;
deb_lintian)
    # Debian's checks find no error in the package.
    command -v lintian >/dev/null || skip "no lintian"
    make_package
    run "lintian finds errors" lintian --fail-on error "$deb"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
