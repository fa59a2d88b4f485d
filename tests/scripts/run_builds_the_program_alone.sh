#!/usr/bin/env bash
# scripts/run builds what a user runs and nothing else: the program and the
# application library, from a tree configured without tests, benchmarks or
# fuzz replays, so that a first start waits for no test to compile.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail() {
  echo "run_builds_the_program_alone: $*" >&2
  exit 1
}

grep -q '^preset="${LIRVA_PRESET:-run}"$' "$root/scripts/run" ||
  fail "scripts/run does not build the run preset"
grep -q '^cmake --build --preset "$preset" --target lirva App$' "$root/scripts/run" ||
  fail "scripts/run does not build lirva and App alone"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
cmake -S "$root" --preset run -B "$tree" >"$tree/configure.log" 2>&1 ||
  { cat "$tree/configure.log" >&2; fail "the run preset does not configure"; }

tests="$(ctest --test-dir "$tree" -N | sed -n 's/^Total Tests: //p')"
[ "$tests" = "0" ] || fail "the run preset registers $tests tests"

# Everything the two targets need, by the files the build would write.
needed="$(ninja -C "$tree" -t commands lirva App)"
[ -n "$needed" ] || fail "nothing builds lirva and App"
grep -q -- '-o bin/lirva' <<<"$needed" || fail "lirva is not built"
grep -q -- '-o lib/libApp.so' <<<"$needed" || fail "App is not built"
if grep -E -- '-o [^ ]*(_tests|_bench|_fuzz_replay|_fuzz|lirva-fake-services|lirva-gallery)( |$)' \
  <<<"$needed"; then
  fail "building lirva and App builds a test, benchmark or fuzz program"
fi
if grep -E -q -- '(gtest|gmock|benchmark)' <<<"$needed"; then
  fail "building lirva and App compiles or links the test or benchmark framework"
fi
echo "run preset: lirva and App only"
