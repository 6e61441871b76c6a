#!/usr/bin/env bash
# Installs the packages the program needs, then configures build/ (once) and
# builds the named targets, by default the program, its command-line
# companion and the practice router, and only what they link.
#
# usage: build.sh [TARGET...]   (default: tessaly tessaly-cli tessaly-lab-router)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh program
# Configured once: a later build only regenerates what changed. The tests and
# benchmarks come in where their libraries are installed (scripts/test.sh).
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=("$@")
((${#targets[@]})) || targets=(tessaly tessaly-cli tessaly-lab-router)
cmake --build build --target "${targets[@]}"
