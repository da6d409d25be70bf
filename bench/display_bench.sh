#!/usr/bin/env bash
# The window's benchmarks under a display of their own (Xvfb):
#   present_bench   the present cycle per frame at 1280 x 960, the full-screen
#                   scaling against a plain fill
#   paced_cpu       pace and CPU share of 10 s of drops at speeds 1, 0.25, 4, 100 and max,
#                   at speed 1 beside the floor; in 1280 x 960 and 1600 x 1200 windows
#
#   bash bench/display_bench.sh [BUILD_DIR]     (default: build)
set -eu
BUILD=$(readlink -f "${1:-build}")
WORK=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
"$BUILD/present_bench"
"$BUILD/paced_cpu" --seconds 10 --size 1280x960
"$BUILD/paced_cpu" --seconds 10 --size 1600x1200
