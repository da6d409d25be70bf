#!/usr/bin/env bash
# Instructions per drop under callgrind (repeatable on a loaded machine): one
# block of 10,000 drops of the program's drop and of the tight drop, each
# counted on its own.
#
#   bash bench/drop_instructions.sh [BUILD_DIR]     (default: build)
set -eu
BUILD=$(readlink -f "${1:-build}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
count() {
  valgrind --tool=callgrind --callgrind-out-file="$WORK/$1.out" --toggle-collect="*$2*" \
    "$BUILD/drop_bench" "--$1" >/dev/null 2>&1
  awk '/^(summary|totals):/ { print $2; exit }' "$WORK/$1.out"
}
service=$(count service ServiceBlock)
tight=$(count tight TightBlock)
awk -v s="$service" -v t="$tight" 'BEGIN {
  printf "instructions per drop: program %.0f, tight %.0f, ratio %.2f\n", s / 10000, t / 10000, s / t }'
