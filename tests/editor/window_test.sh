#!/usr/bin/env bash
# The editor in a real X11 window under Xvfb, driven with xdotool as a person would: a
# drag upward on "Gain" and a choice in the cabinet menu must reach the saved state when
# the window's close button (WM_DELETE_WINDOW) ends the run; then --seconds ends one.
# Usage: window_test.sh HOST_PROGRAM CLOSE_WINDOW_PROGRAM
# Exits 77 (skipped) only when Xvfb or xdotool is missing. Every wait is bounded.
set -u
host=$1
close_window=$2
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=""
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$work/host.log" ] && sed 's/^/host: /' "$work/host.log"
  exit 1
}

# In the sanitizer builds: fontconfig's own one-time allocations are no leak of the
# host's, as in the test programs.
printf 'leak:libfontconfig.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Xvfb picks a free display itself and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 800x700x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

# A generous time limit; the window's close button (WM_DELETE_WINDOW) ends the run once
# the gestures are done, so nothing races the clock.
timeout 60 "$host" editor --seconds 40 --save-state "$work/state" >"$work/host.log" 2>&1 &
host_pid=$!
win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Droskavel$' 2>/dev/null | head -1)
[ -n "$win" ] || fail "the editor's window did not appear"

x() { timeout 10 xdotool "$@" || fail "xdotool $* failed"; }
# Gain's knob at (132, 136): pressed, dragged up one knob height (52 pixels, a quarter of
# its range) in steps, released.
x mousemove --window "$win" 132 136 mousedown 1
for y in 126 110 95 84; do x mousemove --window "$win" 132 "$y"; done
x mouseup 1
sleep 0.2
# The cabinet name opens its menu; with no room below, the three entries open above it,
# 20 pixels each: the third lies at y 534 to 553.
x mousemove --window "$win" 430 562 click 1
sleep 0.2
x mousemove --window "$win" 430 544 click 1
sleep 0.2
# The window handles its events in order: the clicks before the request to close.
timeout 10 "$close_window" "$win" || fail "cannot ask the window to close"

wait "$host_pid"
status=$?
host_pid=""
[ "$status" -eq 0 ] || fail "the editor exited with $status after its window was closed (124: it did not close)"
[ -s "$work/state" ] || fail "no saved state was written"

"$host" state show "$work/state" >"$work/show.txt" 2>&1 || fail "state show failed: $(cat "$work/show.txt")"
gain=$(awk '$2 == "Gain" { print $3 }' "$work/show.txt")
# 1.8 + (sqrt((28.22 - 1.8) / 98.2) + 0.25)^2 * 98.2: the default's editor value plus a quarter.
[ "$gain" = "59.82534246849348" ] || fail "Gain is '$gain' after the drag, expected 59.82534246849348"
grep -Eq '^11 Cabinet +2 +\(Omblin Cab\)$' "$work/show.txt" || fail "Cabinet is not 2 (Omblin Cab): $(grep Cabinet "$work/show.txt")"

# --seconds alone ends a run, with its settings in the saved state.
timeout 30 "$host" editor --seconds 1 --save-state "$work/state2" Preamp=Tessik >"$work/host.log" 2>&1 &
host_pid=$!
wait "$host_pid"
status=$?
host_pid=""
[ "$status" -eq 0 ] || fail "the timed editor exited with $status (124: it did not stop)"
"$host" state show "$work/state2" >"$work/show.txt" 2>&1 || fail "state show failed: $(cat "$work/show.txt")"
grep -Eq '^10 Preamp +1 +\(Tessik\)$' "$work/show.txt" || fail "Preamp is not Tessik: $(grep Preamp "$work/show.txt")"
echo "window test passed: Gain $gain, Cabinet Omblin Cab; closed by its close button and by --seconds"
