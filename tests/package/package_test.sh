#!/usr/bin/env bash
# The .deb as a user gets it: unpacked with dpkg-deb -x into a temporary
# folder, run from there, every file where Debian and freedesktop put it, the
# desktop entry, the metainfo, the man pages and the package itself checked by
# their validators.
#
#   bash tests/package/package_test.sh PACKAGE.deb BUILD_DIR
#
# BUILD_DIR is a build tree whose tropfmeister-replay makes the reference
# shot; `cmake --install BUILD_DIR --prefix` is checked too. Needs dpkg-deb,
# desktop-file-validate, appstreamcli, groff, man, lintian and ImageMagick's
# identify.
set -u
DEB=$(readlink -f "${1:?usage: package_test.sh PACKAGE.deb BUILD_DIR}")
BUILD=$(readlink -f "${2:?usage: package_test.sh PACKAGE.deb BUILD_DIR}")
SRC=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tropf-package.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILED=0
ID=test.tropfmeister.Tropfmeister

fail() {
  FAILED=1
  echo "FAIL: $*" >&2
}
step() { echo "-- $*"; }
# Runs a checker and fails when it says anything at all or ends badly.
silent() {  # what command...
  local what=$1 out
  shift
  out=$("$@" 2>&1) || fail "$what: status $?: $out"
  [ -z "$out" ] || fail "$what: $out"
}

for tool in dpkg-deb desktop-file-validate appstreamcli groff man lintian identify cmp; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT" || { echo "FAIL: dpkg-deb -x $DEB" >&2; exit 1; }
VERSION=$(dpkg-deb -f "$DEB" Version)

step "control: name, version, section games, dependencies from the binaries, maintainer, both descriptions"
[ "$(basename "$DEB")" = "tropfmeister_${VERSION}_$(dpkg-deb -f "$DEB" Architecture).deb" ] ||
  fail "file name $(basename "$DEB")"
[ "$(dpkg-deb -f "$DEB" Section)" = games ] || fail "section $(dpkg-deb -f "$DEB" Section)"
for lib in libc6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
  dpkg-deb -f "$DEB" Depends | grep -q "\b$lib (>= " || fail "Depends lacks $lib: $(dpkg-deb -f "$DEB" Depends)"
done
[ -n "$(dpkg-deb -f "$DEB" Maintainer)" ] || fail "no maintainer"
description=$(dpkg-deb -f "$DEB" Description)
(($(wc -l <<<"$description") >= 5)) || fail "no long description: $description"

step "the programs, from the unpacked package: --version, and a replay whose shot equals the build tree's"
for program in tropfmeister tropfmeister-replay; do
  [ -x "$ROOT/usr/games/$program" ] || fail "usr/games/$program is missing"
  [ "$("$ROOT/usr/games/$program" --version)" = "$program $VERSION" ] ||
    fail "$program --version: $("$ROOT/usr/games/$program" --version)"
done
"$ROOT/usr/games/tropfmeister-replay" --out "$WORK/installed" "$SRC/docs/saver.replay" >/dev/null ||
  fail "the installed replay tool failed"
"$BUILD/tropfmeister-replay" --out "$WORK/built" "$SRC/docs/saver.replay" >/dev/null || fail "the built replay tool failed"
shots=$(ls "$WORK/built")
[ -n "$shots" ] || fail "docs/saver.replay made no shot"
for shot in $shots; do
  cmp -s "$WORK/built/$shot" "$WORK/installed/$shot" || fail "shot $shot differs between build tree and package"
done

check_layout() {  # ROOT BINDIR: the files under ROOT/usr (or a prefix)
  local root=$1 bindir=$2 size desktop icon
  for program in tropfmeister tropfmeister-replay; do
    [ -x "$root/$bindir/$program" ] || fail "$bindir/$program is missing"
  done
  desktop=$root/share/applications/$ID.desktop
  [ -f "$desktop" ] || { fail "share/applications/$ID.desktop is missing"; return; }
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ "$icon" = "$ID" ] || fail "Icon=$icon"
  [ "$(sed -n 's/^Exec=//p' "$desktop")" = tropfmeister ] || fail "Exec= is not tropfmeister"
  for size in 16 32 48 64 128 256; do
    local png=$root/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
      fail "icon ${size}x${size}: $(identify -format '%m %wx%h' "$png" 2>&1)"
  done
  [ -f "$root/share/metainfo/$ID.metainfo.xml" ] || fail "share/metainfo/$ID.metainfo.xml is missing"
  for page in tropfmeister tropfmeister-replay; do
    [ -f "$root/share/man/man6/$page.6.gz" ] || fail "share/man/man6/$page.6.gz is missing"
  done
  for doc in README.md LICENSE copyright changelog.gz; do
    [ -f "$root/share/doc/tropfmeister/$doc" ] || fail "share/doc/tropfmeister/$doc is missing"
  done
}

step "files where the conventions put them: /usr/games, applications, hicolor at every size, metainfo, man6, doc"
check_layout "$ROOT/usr" games
[ -z "$(find "$ROOT" -path "$ROOT/usr" -prune -o -print | grep -vx "$ROOT")" ] || fail "files outside /usr"

step "cmake --install with another prefix: bin/ instead of games/, the rest the same"
cmake --install "$BUILD" --prefix "$WORK/prefix" >/dev/null || fail "cmake --install failed"
check_layout "$WORK/prefix" bin

step "desktop-file-validate, appstreamcli validate --no-net: not a word"
silent desktop-file-validate desktop-file-validate "$ROOT/usr/share/applications/$ID.desktop"
report=$(appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$ID.metainfo.xml" 2>&1) ||
  fail "appstreamcli: $report"
grep -E '^(E|W):' <<<"$report" && fail "appstreamcli reports errors or warnings"

step "man pages: groff -ww -z without a warning, man -l readable"
for page in tropfmeister tropfmeister-replay; do
  gz=$ROOT/usr/share/man/man6/$page.6.gz
  silent "groff $page.6" sh -c "zcat '$gz' | groff -ww -z -man"
  text=$(MANWIDTH=80 man -l "$gz" 2>&1)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -q "^$section\$" <<<"$text" || fail "$page.6 has no $section section"
  done
  grep -q "Tropfmeister $VERSION" <<<"$text" || fail "$page.6 does not name version $VERSION"
done

step "lintian: no error and no warning"
report=$(lintian "$DEB" 2>&1 | grep -v '^running with root privileges')
grep -E '^(E|W):' <<<"$report" && fail "lintian reports errors or warnings"

if [ "$FAILED" = 0 ]; then
  echo "package test: passed"
else
  echo "package test: FAILED" >&2
fi
exit "$FAILED"
