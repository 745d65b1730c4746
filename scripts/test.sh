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
for preset in win64 win32 native fuzz; do
  echo "== build $preset"
  if [ "$preset" = win32 ]; then
    cmake --preset win32 -DHORALINK_TESTS="$win32_tests" >/dev/null
  else
    cmake --preset "$preset" >/dev/null
  fi
  cmake --build --preset "$preset" -j "$jobs"
done

echo "== packages (dist/)"
bash scripts/package.sh --no-build

echo "== fuzz (bounded)"
ctest --preset fuzz -j "$jobs"
echo "== tests: native, Wine, peer"
status=0
ctest --preset native -j "$jobs" || status=$?
# Why each skipped test was skipped: the line it printed.
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 } /^SKIPPED: / { print "skipped: " name ": " substr($0, 10) }' \
  build/native/Testing/Temporary/LastTest.log
exit "$status"
