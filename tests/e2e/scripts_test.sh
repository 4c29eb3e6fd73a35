#!/usr/bin/env bash
# The scripts around the build: `scripts_test.sh CASE`.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nelmo-scripts-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- output:" >&2
    cat "$work/out" >&2
    exit 1
}

case $1 in
progress_filter)
    # A build and a test run shown as progress, with the compiler's message, the failed test
    # and its output, and the summary in full.
    cat >"$work/in" <<'LOG'
[1/3] Building CXX object core/a.cpp.o
/src/core/b.cpp:3:1: warning: unused variable 'x'
[2/3] Building CXX object core/b.cpp.o
[3/3] Linking CXX executable nelmo
Test project /build/dev
    Start 1: core.one
1/2 Test #1: core.one .........................   Passed    0.01 sec
    Start 2: core.two
2/2 Test #2: core.two .........................***Failed    0.02 sec
expected 3, got 4

50% tests passed, 1 tests failed out of 2
LOG
    "$root/scripts/progress" step <"$work/in" >"$work/out"
    grep -qx 'step 3/3' "$work/out" || fail "no progress"
    grep -qF "warning: unused variable 'x'" "$work/out" || fail "the compiler's message is lost"
    grep -qF '***Failed' "$work/out" || fail "the failed test is lost"
    grep -qx 'expected 3, got 4' "$work/out" || fail "the failure's output is lost"
    grep -qF '50% tests passed, 1 tests failed out of 2' "$work/out" || fail "no summary"
    ! grep -qE 'Passed|Start|Building|Test project' "$work/out" || fail "progress lines shown in full"
    ;;
plain_build_warnings)
    # A packager's plain configure gets the warnings but not -Werror: a new compiler's false
    # warning must not fail their build. (Configured only; the presets build the code.)
    cmake -S "$root" -B "$work/build" -G Ninja -DCMAKE_CXX_FLAGS=-O3 >"$work/out" 2>&1 ||
        fail "plain configure failed"
    grep -q -- '-Wall' "$work/build/compile_commands.json" || fail "no warnings in the plain build"
    ! grep -q -- '-Werror' "$work/build/compile_commands.json" || fail "-Werror in the plain build"
    ;;
plain_build_program_only)
    # The README's install builds the program, its descriptions and its manual: no test or
    # benchmark target unless asked for.
    cmake -S "$root" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$work/out" 2>&1 ||
        fail "plain configure failed"
    grep -q 'build nelmo:' "$work/build/build.ninja" || fail "no nelmo target"
    ! grep -qE 'build (tests/)?test_[a-z]+:|build bench/' "$work/build/build.ninja" ||
        fail "tests or benchmarks in the plain build"
    ;;
*)
    echo "unknown case $1" >&2
    exit 2
    ;;
esac
echo "PASS: $1"
