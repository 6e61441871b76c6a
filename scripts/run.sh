#!/usr/bin/env bash
# Sets everything up, installs Tessaly into its program folder ($TESSALY_HOME,
# or /opt/tessaly when that is not set) and starts it from there, so the user's
# databases, host keys and run log live outside the build tree.
set -euo pipefail
program_dir=$(realpath -m -- "${TESSALY_HOME:-/opt/tessaly}")
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/install-program.sh build "$program_dir"
exec "$program_dir/tessaly"
