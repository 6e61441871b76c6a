#!/usr/bin/env bash
# The program started from its build folder says once on the console that its
# data goes with the build, naming run.sh. Runs the real program offscreen
# with a private runtime folder, so it never meets a running copy's lock.
#
# usage: build_folder_notice_test.sh TESSALY
set -euo pipefail
program=$1
work=$(mktemp -d)
pid=
cleanup() {
    [[ -z $pid ]] || kill -9 "$pid" 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT
chmod 0700 "$work"

QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work "$program" 2>"$work/stderr" &
pid=$!
for _ in $(seq 300); do
    grep -q "runs from its build folder" "$work/stderr" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
grep -q "Tessaly runs from its build folder $(dirname -- "$(realpath -- "$program")"): .*bash scripts/run.sh" "$work/stderr" || {
    echo "FAIL: no notice on the console; it printed:" >&2
    cat -- "$work/stderr" >&2
    exit 1
}
[[ $(grep -c "runs from its build folder" "$work/stderr") == 1 ]] || {
    echo "FAIL: the notice came more than once" >&2
    exit 1
}
echo PASS
