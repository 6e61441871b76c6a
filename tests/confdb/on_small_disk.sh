#!/usr/bin/env bash
# Runs a command in a private mount namespace with a tmpfs of 4 KiB at
# TESSALY_TEST_SMALL_DISK: too small for any database, so every write that
# needs a page fails for lack of space. The command may remount it larger.
# Needs root.
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  echo "on_small_disk.sh needs root (a mount namespace of its own)" >&2
  exit 1
fi
exec unshare -m --propagation private bash -c '
  disk=$(mktemp -d)
  mount -n -t tmpfs -o size=4k,mode=0700 tessaly-small-disk "$disk"
  export TESSALY_TEST_SMALL_DISK="$disk"
  exec "$@"' on_small_disk "$@"
