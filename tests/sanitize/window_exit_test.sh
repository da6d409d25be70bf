#!/usr/bin/env bash
# The sanitizer build of the window ends with the program's own status: the
# leaks inside system libraries (tests/lsan.supp) are suppressed, so Alt+F4
# gives 0 and SIGTERM 143, not LeakSanitizer's failure.
#   window_exit_test.sh PATH/TO/tropfmeister PATH/TO/lsan.supp
set -u
set -m  # job control: the window runs in a group of its own
BIN=$(readlink -f "$1")
SUPP=$(readlink -f "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tropf-sanitize.XXXXXX")
XVFB_PID=""
FAILURES=0
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }

for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }; done
start_xvfb "$WORK" 1280x1024 || { echo "FAIL: Xvfb did not start"; exit 1; }
export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$SUPP"

for c in "alt+F4 0" "TERM 143"; do
  read -r how want <<<"$c"
  "$BIN" --scale 1 2>"$WORK/stderr" &
  pid=$!
  wid=$(timeout 30 xdotool search --sync --name '^Tropfmeister$' 2>/dev/null | head -n1)
  [ -n "$wid" ] || { fail "$how: no window"; kill -KILL "$pid"; wait "$pid"; continue; }
  sleep 1
  if [ "$how" = TERM ]; then kill -TERM "$pid"; else xdotool windowfocus "$wid" key "$how"; fi
  start=$SECONDS
  while kill -0 "$pid" 2>/dev/null && ((SECONDS - start < 20)); do sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { fail "$how: the window did not end"; kill -KILL "$pid"; }
  wait "$pid"
  status=$?
  [ "$status" = "$want" ] || fail "$how gave status $status, not $want: $(grep -E 'SUMMARY|leak of' "$WORK/stderr" | head -3)"
done
[ "$FAILURES" = 0 ] && echo "the sanitizer build of the window ends with its own status: all passed"
exit $((FAILURES > 0))
