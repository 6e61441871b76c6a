#!/usr/bin/env bash
# Sets everything up and starts Tessaly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/tessaly
