#!/usr/bin/env bash
# Sets up this machine, builds every preset and the release packages (dist/)
# and runs every test: native, under Wine, against a local chronyd, the
# packages under Wine, and the fuzzers for a bounded time. The 32-bit
# programs' tests run where this machine runs 32-bit programs; elsewhere
# ctest reports them as skipped, each with its reason, and the win32 tree
# builds the shipped programs alone (its test programs would run nowhere).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

# shellcheck source=tests/wine/wine-loaders.sh
source tests/wine/wine-loaders.sh
win32_tests=ON
if wine32_unusable >/dev/null; then
  win32_tests=OFF
fi

jobs=$(nproc)
# Most tests wait (on Wine, a server or a timer) rather than compute, so
# twice as many run at once as there are cores.
test_jobs=$((2 * jobs))
# Where the time goes, printed at the end: each step's seconds.
timings=()
step_started=$SECONDS
step_done() { timings+=("$(printf '%5d s  %s' $((SECONDS - step_started)) "$1")"); step_started=$SECONDS; }

for preset in win64 win32 native fuzz; do
  echo "== build $preset"
  if [ "$preset" = win32 ]; then
    cmake --preset win32 -DHORALINK_TESTS="$win32_tests" >/dev/null
  else
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset" -j "$jobs"
  step_done "build $preset"
done

echo "== packages (dist/)"
bash scripts/package.sh --no-build
step_done "packages"

# The fuzzers run beside the tests, at the lowest priority: they take the
# cores the waiting tests leave idle, and never the tests' own share. Each
# runs for a bounded time whatever share it gets. Their output is printed
# after the tests'.
fuzz_log=build/fuzz-output.txt
mkdir -p build
nice -n 19 ctest --preset fuzz -j "$jobs" >"$fuzz_log" 2>&1 &
fuzz_pid=$!

echo "== tests: native, Wine, peer (the fuzzers beside them)"
status=0
ctest_log=build/native/Testing/ctest-output.txt
mkdir -p "$(dirname "$ctest_log")"
set +e
ctest --preset native -j "$test_jobs" 2>&1 | tee "$ctest_log"
status=${PIPESTATUS[0]}
set -e
step_done "tests"
echo "== fuzz: each fuzzer for a bounded time, beside the tests"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
cat "$fuzz_log"
[ "$fuzz_status" = 0 ] || { echo "a fuzzer failed"; status=1; }
step_done "fuzz, after the tests ended"
# Why each skipped test was skipped: the line it printed.
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^SKIPPED: / { print "skipped: " name ": " substr($0, 10) }' \
  build/native/Testing/Temporary/LastTest.log

echo "== where the time went"
printf '%s\n' "${timings[@]}"
printf '%5d s  in all\n' "$SECONDS"
echo "the ten longest tests:"
# ctest's result lines: "  12/140 Test  #37: name .......   Passed   12.34 sec"
sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$ctest_log" |
  sort -rn | head -10 | awk '{ printf "%7.1f s  %s\n", $1, $2 }'
exit "$status"
