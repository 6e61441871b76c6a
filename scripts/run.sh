#!/usr/bin/env bash
# Sets up, builds and installs Tessaly, then starts it from its program folder.
# Run as yourself: sudo is asked for the missing Debian packages only, and the
# program goes to ~/.local/share/tessaly (or $TESSALY_HOME), linked in
# ~/.local/bin and in the desktop's menu. Run as root, it goes to /opt/tessaly
# for all users. Under sudo only the packages are installed as root; the rest
# runs as the user who called sudo, as if they had run it themselves.
#
# usage: run.sh [--move]   (--move: see install-program.sh)
set -euo pipefail
if (($# > 1)) || [[ $# == 1 && $1 != --move ]]; then
    echo "usage: $(basename "$0") [--move]" >&2
    exit 2
fi
cd "$(dirname "$0")/.."

if ((EUID == 0)) && [[ -n ${SUDO_USER-} && $SUDO_USER != root ]]; then
    bash scripts/install-deps.sh program
    echo "Building, installing and starting Tessaly as $SUDO_USER, who called sudo (it needs root for the packages only)"
    exec runuser -u "$SUDO_USER" -- bash scripts/run.sh "$@"
fi

if [[ -e build && ! -w build ]]; then
    echo "run.sh: build/ belongs to another user (an earlier run as root?): remove it (sudo rm -rf build) and run again" >&2
    exit 1
fi
bash scripts/build.sh
bash scripts/install-program.sh "$@" build
# shellcheck source=install-places.sh
source scripts/install-places.sh
# The working folder is where the scratch pictures go.
cd "${last_program_dir:?}"
exec ./tessaly
