#!/usr/bin/env bash
# Runs a test of the 32-bit programs when this machine can run them under
# Wine; otherwise prints one line saying why it was skipped and exits 77,
# which ctest reports as a skip (SKIP_RETURN_CODE), never as a pass.
# Usage: if-32bit.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=wine-loaders.sh
source "$here/wine-loaders.sh"
if reason=$(wine32_unusable); then
  echo "SKIPPED: $reason"
  exit 77
fi
exec "$@"
