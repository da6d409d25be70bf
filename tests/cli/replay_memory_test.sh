#!/usr/bin/env bash
# The replay tool under a memory limit: a script of any size is read a line at
# a time, so an endless script ends with a script error or is never read past
# the program's end; running out of memory is one line and status 1, never an
# abort.
#   replay_memory_test.sh PATH/TO/tropfmeister-replay
set -uo pipefail
replay=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the replay with at most 300 MB of address space; "$@" are its arguments.
limited() { (ulimit -v 300000 && exec "$replay" "$@"); }

# An endless first line: a script error naming the line, status 2.
limited /dev/zero 2>"$work/err"
status=$?
[ "$status" = 2 ] || fail "/dev/zero ended with status $status, not 2"
grep -q '^tropfmeister-replay: /dev/zero:1: the line is longer than 65536 bytes$' "$work/err" || fail "/dev/zero said: $(head -c 300 "$work/err")"

# An endless script whose program quits at 1 s: status 0, read no further.
{ printf '0.5 key x\n1 quit\n'; yes '2 type abcdefghij'; } | limited - 2>"$work/err"
status=${PIPESTATUS[1]}
[ "$status" = 0 ] || fail "the endless script ended with status $status, not 0: $(head -c 300 "$work/err")"

# Memory that cannot be had: one line, status 1. The limit grows from where
# the program cannot even be loaded (127) to the first one it starts with.
for kb in $(seq 2000 250 40000); do
  (ulimit -v "$kb" && exec "$replay" /dev/null) 2>"$work/err"
  status=$?
  [ "$status" = 127 ] && continue
  [ "$status" = 0 ] && break  # enough memory for the whole (empty) replay
  [ "$status" = 1 ] || fail "out of memory under $kb KB ended with status $status, not 1"
  [ "$(cat "$work/err")" = "tropfmeister-replay: out of memory" ] || fail "out of memory said: $(head -c 300 "$work/err")"
  break
done

[ "$failures" = 0 ] && echo "replay under a memory limit: all passed"
exit $((failures > 0))
