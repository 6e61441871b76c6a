#!/usr/bin/env bash
# A second start while the first copy runs says "Tessaly has already run!" and
# opens no window; after the first copy dies, even by a crash, a start works.
# Runs the real program on its own X display with a private runtime folder.
set -euo pipefail
program=$1
work=$(mktemp -d)
pids=()
xvfb=
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
chmod 700 "$work"
cd "$work"

window_count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
wait_for_window() {
  for _ in $(seq 100); do [ "$(window_count "$1")" -ge 1 ] && return 0; sleep 0.1; done
  echo "no window named '$1' appeared" >&2; return 1
}

"$program" & first=$!; pids+=($first)
wait_for_window "Tessaly v1.0.0"

"$program" & second=$!; pids+=($second)
wait_for_window "^Tessaly$"             # the message box of the second copy
box=$(xdotool search --onlyvisible --name "^Tessaly$" | head -n 1)
[ "$(window_count "Tessaly v1.0.0")" -eq 1 ] || { echo "the second copy opened a main window" >&2; exit 1; }
xdotool windowfocus --sync "$box"
xdotool key Return
status=0
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
wait "$second" || status=$?
[ "$status" -eq 0 ] || { echo "the second copy ended with $status" >&2; exit 1; }
kill -0 "$first" || { echo "the first copy did not survive" >&2; exit 1; }

kill -9 "$first"; wait "$first" 2>/dev/null || true
"$program" & third=$!; pids+=($third)
for _ in $(seq 100); do [ "$(window_count "Tessaly v1.0.0")" -ge 1 ] && break; sleep 0.1; done
[ "$(window_count "Tessaly v1.0.0")" -ge 1 ] || { echo "no start after the first copy crashed" >&2; exit 1; }
echo "single instance: ok"
