#!/usr/bin/env bash
# Sets up this machine, builds every preset and the release packages (dist/)
# and runs every test: native, under Wine, against a local chronyd, the
# packages under Wine, and the fuzzers for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

jobs=$(nproc)
for preset in win64 win32 native fuzz; do
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "== packages (dist/)"
bash scripts/package.sh --no-build

echo "== fuzz (bounded)"
ctest --preset fuzz
echo "== tests: native, Wine, peer"
ctest --preset native -j "$jobs"
