#!/usr/bin/env bash
# Retakes every picture of the user manual from the program's real windows and
# puts them into data/manual/, replacing the old ones.
#
# usage: take-manual-screenshots.sh [BUILD_DIR]   (default: build)
#
# The walk of the manual's Quick start runs on an X display of its own (Xvfb)
# inside a private network namespace, where its lab router listens on
# 127.0.0.1:2323; it uses a fresh program folder, so no data of yours is read or
# changed. Needs root (the namespace) and takes about two minutes, most of it
# waiting for the backup task's second run. Look at the pictures before
# committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$(realpath -m -- "${1:-build}")

bash scripts/install-deps.sh
# The walk uses the tests' support code, so the tests are configured in.
if [[ -f $build_dir/CMakeCache.txt ]]; then
    cmake -S . -B "$build_dir" -DTESSALY_TESTS=ON
else
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_TESTS=ON
fi
cmake --build "$build_dir" --target manual-shots

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$work/program" "$work/pictures"
cp -R data/. "$work/program/"

bash tests/net/in_private_network.sh bash tests/support/in_xvfb.sh \
    "$build_dir/manual-shots" "$work/program" "$work/pictures"

mkdir -p data/manual
rm -f data/manual/*.png
# 256 colours without dithering: windows use few colours, and the files go
# into the repository and every install.
for picture in "$work"/pictures/*.png; do
    convert "$picture" -dither None -colors 256 "PNG8:data/manual/$(basename -- "$picture")"
done
echo "The manual's pictures are in $source_dir/data/manual:"
ls -l data/manual
