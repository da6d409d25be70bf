#!/usr/bin/env bash
# Installs what is missing (Debian packages), builds, and then runs the program
# or its tests. Usage: see usage() below, or run ./setup.sh without a command.
set -euo pipefail
CALLER=$PWD  # `run` starts the program here, so its screenshots land where the user is
cd "$(dirname "$0")"
ROOT=$PWD
# Parallel jobs: JOBS=2 ./setup.sh test measures the matrix on two cores.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

usage() {
  cat <<'USAGE'
usage: ./setup.sh COMMAND [OPTIONS]
  run [OPTIONS]   install what is missing, build, start the program (a window) in
                  the current folder, with the program's options (./setup.sh run --help)
  test            install, build, pass every test: the build matrix, each in a
                  folder of its own (GCC RelWithDebInfo with every test, the
                  window under Xvfb and the browser build included; the
                  sanitizers and clang with every test that needs no display;
                  a GCC Release and a clang Debug compile), then the package
                  test; ends with the line "tests: N passed, M failed" over
                  every build's tests. JOBS=N sets the parallel jobs
  build           install and build only (into build/)
  package         build build-package/tropfmeister_VERSION_ARCH.deb and show
                  lintian's report (needs dpkg-dev and lintian)
  web             install, build the program for the browser into build-web/site/
  serve           the same, then serve it on http://127.0.0.1:8080/
USAGE
}

PACKAGES=(
  build-essential cmake pkg-config clang clang-format python3
  libsdl2-dev libx11-dev libfreetype-dev fonts-pc libpng-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils imagemagick
  dpkg-dev lintian desktop-file-utils appstream groff man-db
  emscripten chromium nodejs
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

# Runs ctest in a build folder and adds its results to the totals; a failing
# test does not stop the other builds' tests.
PASSED=0
FAILED=0
# The libFuzzer targets (the drop-count line reader, the replay script reader),
# built with clang and run briefly, where clang is installed.
fuzz() {
  command -v clang++ >/dev/null || { echo "fuzzing: no clang, skipped"; return 0; }
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROPF_FUZZ=ON \
    -DTROPF_BENCHMARKS=OFF >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target parse_number_fuzz script_reader_fuzz >/dev/null
  local corpus
  corpus=$(mktemp -d)
  cp docs/*.replay "$corpus/"  # the script reader starts from real scripts
  echo "Fuzzing, 15 s each:"
  for target in parse_number_fuzz script_reader_fuzz; do
    local seeds=()
    [ "$target" = script_reader_fuzz ] && seeds=("$corpus")
    if build-fuzz/$target -max_total_time=15 -max_len=4096 "${seeds[@]}" >build-fuzz/$target.log 2>&1; then
      echo "  $target: $(grep -oE 'Done [0-9]+ runs' build-fuzz/$target.log), no fault"
    else
      tail -n 30 build-fuzz/$target.log >&2
      echo "  $target: FAILED (build-fuzz/$target.log)"
      FAILED=$((FAILED + 1))
    fi
  done
  rm -rf "$corpus"
}

counted_ctest() {  # DIR [ctest options...]
  local dir=$1 log passed total skipped
  shift
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" "$@") | tee "$log" || true
  passed=$(grep -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "$log" || true)
  total=$(sed -nE 's/.* tests? failed out of ([0-9]+)$/\1/p' "$log" | tail -n1)
  skipped=$(grep -cE '\*\*\*Skipped|\*\*\*Not Run' "$log" || true)
  rm -f "$log"
  PASSED=$((PASSED + passed))
  FAILED=$((FAILED + ${total:-1} - passed - skipped))
}

# One line per stage of the test command, with the seconds since the start.
stage() { echo "== [${SECONDS}s] $*"; }

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROPF_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# The .deb, built as Debian builds packages: Release with dpkg-buildflags'
# hardening flags, installed under /usr (the programs in /usr/games).
require_package_tools() {
  local tool
  for tool in dpkg-shlibdeps:dpkg-dev lintian:lintian; do
    command -v "${tool%%:*}" >/dev/null || {
      echo "package: ${tool%%:*} is missing: install Debian's package ${tool#*:} (sudo apt-get install ${tool#*:})" >&2
      exit 1
    }
  done
}

package() {
  local deb_package
  require_package_tools
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTROPF_WERROR=ON \
    -DTROPF_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
  cmake --build build-package -j "$JOBS" --target tropfmeister tropfmeister-replay tropf_compressed_docs
  rm -f build-package/tropfmeister_*.deb
  (cd build-package && cpack >/dev/null)
  deb_package=$(ls build-package/tropfmeister_*.deb)
  echo "Package: $deb_package"
  lintian "$deb_package" 2>&1 | grep -v '^running with root privileges' || true
}

web() {  # the browser build: the native font generator first, then emcc
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTROPF_WERROR=ON >/dev/null
  cmake --build build -j "$JOBS" --target tropf_fontgen >/dev/null
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DTROPF_WERROR=ON \
    -DTROPF_FONTGEN="$PWD/build/tropf_fontgen" >/dev/null
  cmake --build build-web -j "$JOBS"
  echo "Site: build-web/site/, $(cat build-web/site/* | wc -c) bytes"
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    install_missing
    build build
    cd "$CALLER"
    exec "$ROOT/build/tropfmeister" "$@"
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
    stage "format and layers"
    check_format
    python3 tools/check_layers.py
    stage "GCC, RelWithDebInfo (build/): every test"
    build build
    web
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
    counted_ctest build
    # The benchmark library's note that it was built as DEBUG is about Debian's
    # package, not about this build (see the README); their output is shown
    # only when one fails.
    echo "Benchmarks, one brief run each:"
    for b in build/*_bench; do
      [ -x "$b" ] || continue
      "$b" --benchmark_min_time=0.01 >/dev/null 2>build/bench.log || { cat build/bench.log >&2; exit 1; }
      echo "  $(basename "$b"): ran"
    done
    stage "GCC, AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/): every test without a display"
    build build-sanitize -DTROPF_SANITIZE=ON -DTROPF_BENCHMARKS=OFF
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
      UBSAN_OPTIONS=print_stacktrace=1 counted_ctest build-sanitize -LE display
    stage "clang, RelWithDebInfo (build-clang/): every test without a display"
    build build-clang -DCMAKE_CXX_COMPILER=clang++
    counted_ctest build-clang -LE "display|browser"  # the browser tests run once, in build/
    stage "GCC, Release (build-gcc-release/): compiles"
    build build-gcc-release -DCMAKE_BUILD_TYPE=Release
    stage "clang, Debug (build-clang-debug/): compiles"
    build build-clang-debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
    stage "the package (build-package/), unpacked and checked"
    package
    if bash tests/package/package_test.sh build-package/tropfmeister_*.deb build; then
      PASSED=$((PASSED + 1))
    else
      FAILED=$((FAILED + 1))
    fi
    stage "the libFuzzer targets (build-fuzz/), briefly"
    fuzz
    stage "done"
    echo "tests: $PASSED passed, $FAILED failed"
    ((FAILED == 0))
    ;;
  package)
    require_package_tools
    install_missing
    package
    ;;
  "")
    usage
    exit 2
    ;;
  *)
    echo "setup.sh: unknown command '$cmd'" >&2
    usage >&2
    exit 2
    ;;
esac
