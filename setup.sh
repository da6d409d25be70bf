#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, and then runs the program
# or its tests.
#
#   ./setup.sh run [OPTIONS]   install, build, start the program (a window)
#   ./setup.sh test            install, build, pass every test (normal build,
#                              then the unit and scenario tests again under
#                              AddressSanitizer and UndefinedBehaviorSanitizer)
#   ./setup.sh build           install and build only
#   ./setup.sh web             install, build the program for the browser
#                              into build-web/site/
#   ./setup.sh serve           the same, then serve it on http://127.0.0.1:8080/
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config clang clang-format python3
  libsdl2-dev libfreetype-dev fonts-pc libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils imagemagick
  emscripten chromium nodejs python3
)
# npm comes with some builds of nodejs; Debian's own is a package of its own.
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

install_missing() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# Every tracked C++ file as .clang-format has it.
check_format() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
  echo "Format: clean"
}

jobs() { nproc 2>/dev/null || echo 2; }

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROPF_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$(jobs)"
}

web() {  # the browser build: the native font generator first, then emcc
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROPF_WERROR=ON >/dev/null
  cmake --build build -j "$(jobs)" --target tropf_fontgen >/dev/null
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTROPF_WERROR=ON \
    -DTROPF_FONTGEN="$PWD/build/tropf_fontgen" >/dev/null
  cmake --build build-web -j "$(jobs)"
  echo "Site: build-web/site/, $(cat build-web/site/* | wc -c) bytes"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    install_missing
    build build
    exec ./build/tropfmeister "$@"
    ;;
  build)
    install_missing
    build build
    ;;
  web)
    install_missing
    web
    ;;
  serve)
    install_missing
    web
    echo "Tropfmeister in the browser: http://127.0.0.1:8080/ (Ctrl+C stops the server)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site
    ;;
  test)
    install_missing
    check_format
    python3 tools/check_layers.py
    build build
    web
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    (cd build && ctest --output-on-failure -j "$(jobs)")
    echo "Benchmarks, one brief run each:"
    for b in build/*_bench; do
      [ -x "$b" ] || continue
      "$b" --benchmark_min_time=0.01 >/dev/null
      echo "  $(basename "$b"): ran"
    done
    build build-sanitize -DTROPF_SANITIZE=ON -DTROPF_BENCHMARKS=OFF
    (cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --output-on-failure -j "$(jobs)" -LE display)
    ;;
  *)
    sed -n '2,14p' "$0"
    exit 2
    ;;
esac
