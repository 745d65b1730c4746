#!/usr/bin/env bash
# Sets up this machine, builds every preset and runs every test: native,
# under Wine, against a local chronyd, and the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

jobs=$(nproc)
for preset in win64 win32 native fuzz; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "== fuzz (bounded)"
ctest --preset fuzz
echo "== tests: native, Wine, peer"
ctest --preset native -j "$jobs"
