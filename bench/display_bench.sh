#!/usr/bin/env bash
# The window's benchmarks under a display of their own (Xvfb):
#   present_bench   the present cycle per frame at 1280 x 960
#   paced_cpu       pace and CPU share of 10 s of drops at speeds 1, 0.25, 4, 100 and max
#
#   bash bench/display_bench.sh [BUILD_DIR]     (default: build)
set -eu
BUILD=$(readlink -f "${1:-build}")
WORK=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; wait $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
"$BUILD/present_bench"
"$BUILD/paced_cpu" --seconds 10 --size 1280x960
"$BUILD/paced_cpu" --seconds 10 --size 1600x1200
