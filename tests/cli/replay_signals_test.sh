#!/usr/bin/env bash
# A running replay ends promptly on SIGINT, SIGTERM and SIGHUP with 128 + the
# signal; a long replay shows its progress line on a terminal, and nothing on
# stderr when stderr is not one.
#   replay_signals_test.sh PATH/TO/tropfmeister-replay
set -uo pipefail
set -m  # job control: the replay runs in a group of its own, SIGINT not ignored
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# About a week of program time: the replay is still running when the signal comes.
printf '0.5 key x\n1000000000 quit\n' >"$work/long.replay"

# A pipe that stays open and silent: the replay waits there for its first line.
mkfifo "$work/silent"
sleep 30 >"$work/silent" &
writer=$!

for c in "INT 130 file" "TERM 143 file" "HUP 129 stdin" "TERM 143 silent"; do
  read -r signal want from <<<"$c"
  case "$from" in
    file) "$replay" "$work/long.replay" 2>"$work/err" & ;;
    stdin) "$replay" - <"$work/long.replay" 2>"$work/err" & ;;
    silent) "$replay" - <"$work/silent" 2>"$work/err" & ;;
  esac
  pid=$!
  sleep 1
  kill -"$signal" "$pid"
  start=$SECONDS
  while kill -0 "$pid" 2>/dev/null && ((SECONDS - start < 3)); do sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && { fail "SIG$signal did not end the replay within 3 s"; kill -KILL "$pid"; }
  wait "$pid"
  status=$?
  [ "$status" = "$want" ] || fail "SIG$signal ($from) gave status $status, not $want"
  # stderr is a file here: no progress line, nothing at all.
  [ -s "$work/err" ] && fail "SIG$signal ($from): stderr not empty: $(head -c 200 "$work/err" | od -c | head -3)"
done

kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null

# On a terminal (script(1) gives one): the progress line, cleared at the end.
# (--foreground: timeout signals the replay once, not its whole group too.)
if command -v script >/dev/null; then
  script -qfec "timeout --foreground --preserve-status -s INT 2 '$replay' '$work/long.replay'" /dev/null >"$work/tty" 2>&1
  status=$?
  [ "$status" = 130 ] || fail "on a terminal, SIGINT gave status $status, not 130"
  grep -q 'tropfmeister-replay: program time .* of 11574 d 1 h, about .* left' "$work/tty" ||
    fail "no progress line on the terminal: $(head -c 300 "$work/tty" | od -c | head -5)"
  [ "$(tail -c 4 "$work/tty" | od -An -c | tr -d ' ')" = '\r033[K' ] || fail "the progress line was not cleared at the end: $(tail -c 20 "$work/tty" | od -c)"
fi

[ "$failures" = 0 ] && echo "replay and signals: all passed"
exit $((failures > 0))
