#!/usr/bin/env bash
# Signals end the window program promptly with 128 + the signal: SIGINT 130,
# SIGTERM 143, SIGHUP 129, wherever the program is (the title screen, a run,
# held by Pause, the help page waiting for a key).
#
#   bash tests/e2e/signals_test.sh path/to/tropfmeister
set -u
set -m  # job control: the program runs in a group of its own, SIGINT not ignored
BIN=$(readlink -f "${1:?usage: signals_test.sh path/to/tropfmeister}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tropf-signals.XXXXXX")
XVFB_PID=""
PROG_PID=""
FAILURES=0
cleanup() {
  [ -n "$PROG_PID" ] && kill -KILL "$PROG_PID" 2>/dev/null && wait "$PROG_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }

for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }; done
start_xvfb "$WORK" 1280x1024 || { echo "FAIL: Xvfb did not start"; exit 1; }

# state  keys that lead there  signal  status
cases=(
  "title|       |INT |130"
  "title|       |TERM|143"
  "title|       |HUP |129"
  "run  |x      |INT |130"
  "pause|x Pause|TERM|143"
  "help |x F1   |INT |130"
)
for c in "${cases[@]}"; do
  IFS='|' read -r state keys signal want <<<"$c"
  state=${state// /} signal=${signal// /}
  "$BIN" --scale 1 2>"$WORK/stderr" &
  PROG_PID=$!
  wid=$(timeout 15 xdotool search --sync --name '^Tropfmeister$' 2>/dev/null | head -n1)
  [ -n "$wid" ] || { fail "$state: no window"; kill -KILL "$PROG_PID"; wait "$PROG_PID"; PROG_PID=""; continue; }
  xdotool windowfocus "$wid" 2>/dev/null
  sleep 0.5
  for k in $keys; do xdotool key --window "$wid" "$k"; sleep 0.5; done
  kill -"$signal" "$PROG_PID"
  start=$SECONDS
  while kill -0 "$PROG_PID" 2>/dev/null && ((SECONDS - start < 3)); do sleep 0.05; done
  if kill -0 "$PROG_PID" 2>/dev/null; then
    fail "$state: SIG$signal did not end the program within 3 s"
    kill -KILL "$PROG_PID"
  fi
  wait "$PROG_PID"
  status=$?
  PROG_PID=""
  [ "$status" = "$want" ] || fail "$state: SIG$signal gave status $status, not $want ($(head -c 200 "$WORK/stderr"))"
done
[ "$FAILURES" = 0 ] && echo "signals end the window: all passed"
exit $((FAILURES > 0))
