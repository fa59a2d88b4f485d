#!/usr/bin/env bash
# scripts/run builds what a user runs and nothing else: the program, the
# application library and the demo services, from a tree configured without
# tests, benchmarks or fuzz replays, so that a first start waits for no test
# to compile.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() {
  echo "run_builds_the_program_alone: $*" >&2
  exit 1
}

grep -q '^preset="${LIRVA_PRESET:-run}"$' "$root/scripts/run" ||
  fail "scripts/run does not build the run preset"
grep -q '^  cmake --build --preset "$preset" --target lirva App$' "$root/scripts/run" ||
  fail "scripts/run --live does not build lirva and App alone"
grep -q '^cmake --build --preset "$preset" --target lirva App lirva-fake-services$' "$root/scripts/run" ||
  fail "scripts/run does not build lirva, App and the demo services alone"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
cmake -S "$root" --preset run -B "$tree" >"$tree/configure.log" 2>&1 ||
  { cat "$tree/configure.log" >&2; fail "the run preset does not configure"; }

tests="$(ctest --test-dir "$tree" -N | sed -n 's/^Total Tests: //p')"
[ "$tests" = "0" ] || fail "the run preset registers $tests tests"

# Everything the three targets need, by the files the build would write.
needed="$(ninja -C "$tree" -t commands lirva App lirva-fake-services)"
[ -n "$needed" ] || fail "nothing builds lirva, App and lirva-fake-services"
grep -q -- '-o bin/lirva ' <<<"$needed" || fail "lirva is not built"
grep -q -- '-o lib/libApp.so' <<<"$needed" || fail "App is not built"
grep -q -- '-o bin/lirva-fake-services' <<<"$needed" || fail "the demo services are not built"
if grep -E -- '-o [^ ]*(_tests|_bench|fuzz_replay|_fuzz|lirva-gallery)( |$)' <<<"$needed"; then
  fail "building lirva, App and the demo services builds a test, benchmark or fuzz program"
fi
if grep -E -q -- '(gtest|gmock|benchmark)' <<<"$needed"; then
  fail "building lirva, App and the demo services compiles or links the test or benchmark framework"
fi
# The package holds the program and its libraries, never the demo services.
if grep -rq --include=cmake_install.cmake 'lirva-fake-services' "$tree"; then
  fail "installing the run preset installs the demo services"
fi
echo "run preset: lirva, App and the demo services only"
