#!/usr/bin/env bash
# The browser build's benchmark beside the window's: the paced CPU share of 10 s
# of drops in Chromium (all its processes) and in the window (under Xvfb).
#
#   bash bench/web_bench.sh [BUILD_DIR]     (default: build; the site is build-web/site)
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build}
echo "Browser (Debian's chromium, headless):"
node bench/web_cpu.mjs --site build-web/site --seconds 10
node bench/web_cpu.mjs --site build-web/site --seconds 10 --height 1060
node bench/web_cpu.mjs --site build-web/site --seconds 10 --floor
echo "Window (Xvfb):"
bash bench/display_bench.sh "$BUILD" 2>&1 | grep "^speed 1×"
