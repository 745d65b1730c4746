#!/usr/bin/env bash
# Refreshes the README's pictures in docs/ from the end-to-end run: runs the
# Configurator's and the Agent's end-to-end tests (unless --no-run: then the
# pictures of the last run are taken) and copies the pictures they saved.
# Needs the native and win64 trees built, as the test command leaves them.
# Usage: scripts/refresh-screenshots.sh [--no-run]
set -euo pipefail
cd "$(dirname "$0")/.."

artifacts=build/native/e2e-artifacts
# docs/NAME.png <- the picture an end-to-end test saved (test/picture).
pictures=(
  "configurator.png configurator/configurator-main-96dpi.png"
  "configurator-sync.png configurator/configurator-sync-success.png"
  "tray-menu.png agent/agent-tray-menu-96dpi.png"
  "balloon.png agent/agent-balloon-info-96dpi.png"
)

if [ "${1:-}" != --no-run ]; then
  ctest --preset native -R '^e2e\.(configurator|agent)$'
fi
for picture in "${pictures[@]}"; do
  read -r target source <<<"$picture"
  [ -f "$artifacts/$source" ] || { echo "refresh-screenshots.sh: the end-to-end run left no $artifacts/$source" >&2; exit 1; }
  cp "$artifacts/$source" "docs/$target"
  echo "docs/$target <- $artifacts/$source"
done
