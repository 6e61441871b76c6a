#!/usr/bin/env bash
# A second start while the first copy runs says "Tessaly has already run!" and
# opens no window; after the first copy dies, even by a crash, a start works.
# Runs the real program on its own X display with a private runtime folder.
# The message box's text is read as a person can take it: a triple click on it
# selects it, which puts it into the X primary selection.
set -euo pipefail
program=$1
work=$(mktemp -d)
pids=()
xvfb=
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -z "$xvfb" ] || { kill -9 "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }

# Polls a command for up to ten seconds; whether it succeeded.
eventually() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Xvfb picks a free display itself and writes its number once it is ready.
# Without -noreset it resets when its last client dies, and a start in that
# moment cannot connect.
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
eventually test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display") XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb
chmod 700 "$work"
cd "$work"

window_count() { xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l; }
has_window() { [ "$(window_count "$1")" -ge 1 ]; }
has_ended() { ! kill -0 "$1" 2>/dev/null; }
selection_is() { [ "$(xclip -selection primary -o 2>/dev/null)" = "$1" ]; }

"$program" & first=$!; pids+=($first)
eventually has_window "Tessaly v1.0.0" || fail "the first copy opened no main window"

"$program" & second=$!; pids+=($second)
eventually has_window "^Tessaly$" || fail "the second copy showed no message box"
box=$(xdotool search --onlyvisible --name "^Tessaly$" | head -n 1)
[ "$(window_count "Tessaly v1.0.0")" -eq 1 ] || fail "the second copy opened a main window"
xdotool windowfocus --sync "$box"
eval "$(xdotool getwindowgeometry --shell "$box")"
# The text stands above the button, in the box's upper part.
xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT / 4)) click --repeat 3 --delay 80 1
eventually selection_is "Tessaly has already run!" ||
  fail "the message box does not say \"Tessaly has already run!\" but \"$(xclip -selection primary -o 2>&1 || true)\""
xdotool key Return
eventually has_ended "$second" || fail "the second copy did not end after its message"
status=0
wait "$second" || status=$?
[ "$status" -eq 0 ] || fail "the second copy ended with $status"
kill -0 "$first" || fail "the first copy did not survive"

kill -9 "$first"; wait "$first" 2>/dev/null || true
"$program" & third=$!; pids+=($third)
eventually has_window "Tessaly v1.0.0" || fail "no start after the first copy crashed"
echo "single instance: ok"
