#!/usr/bin/env bash
# Makes the README's recording with the replay tool and checks it: its frame
# count and total delay, and every frame, decoded, equal to the replay's
# picture at that frame's time (a second replay takes a shot there).
#
#   bash docs/record.sh REPLAY            writes docs/images/recording.gif
#   bash docs/record.sh --check REPLAY    makes it in a temporary folder and
#                                         also checks that it is the committed one
#
# REPLAY is the built tropfmeister-replay. Needs ImageMagick (identify,
# convert, compare).
set -eu
CHECK=0
if [ "${1:-}" = --check ]; then
  CHECK=1
  shift
fi
REPLAY=$(readlink -f "${1:?usage: record.sh [--check] path/to/tropfmeister-replay}")
DOCS=$(cd "$(dirname "$0")" && pwd)
SCRIPT="$DOCS/recording.replay"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tropf-recording.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "record.sh: $*" >&2
  exit 1
}

"$REPLAY" --out "$WORK" "$SCRIPT" || fail "the replay failed"
GIF="$WORK/recording.gif"
[ -s "$GIF" ] || fail "no recording was written"

# The times of the record and stop lines, in centiseconds.
centis() { awk -v cmd="$1" '$2 == cmd { printf "%d\n", $1 * 100 + 0.5; exit }' "$SCRIPT"; }
FROM=$(centis record)
TO=$(centis stop)

# Frame count and total delay.
identify -format '%T\n' "$GIF" >"$WORK/delays"
FRAMES=$(wc -l <"$WORK/delays")
TOTAL=$(awk '{ s += $1 } END { print s }' "$WORK/delays")
[ "$TOTAL" = $((TO - FROM)) ] || fail "total delay ${TOTAL} cs, not $((TO - FROM)) cs"
((FRAMES > 1 && FRAMES <= (TO - FROM) / 2)) || fail "$FRAMES frames for $(((TO - FROM) / 2)) samples"
awk '$1 % 2 != 0 { bad = 1 } END { exit bad }' "$WORK/delays" || fail "a delay that is not a whole number of 2 cs samples"

# The replay again, with a shot where each frame begins.
awk -v from="$FROM" '{ printf "%.2f shot frame-%04d.png\n", (from + s) / 100, NR - 1; s += $1 }' "$WORK/delays" >"$WORK/shots"
grep -v -E '^[[:space:]]*[0-9.]+[[:space:]]+(record|stop)' "$SCRIPT" | grep -v -E '^[[:space:]]*(#|$)' >"$WORK/lines"
sort -s -g -k1,1 "$WORK/lines" "$WORK/shots" >"$WORK/check.replay"
mkdir "$WORK/shots.d"
"$REPLAY" --out "$WORK/shots.d" "$WORK/check.replay" || fail "the replay with shots failed"

mkdir "$WORK/frames"
convert "$GIF" -coalesce "$WORK/frames/frame-%04d.png" || fail "the recording cannot be decoded"
[ "$(find "$WORK/frames" -name 'frame-*.png' | wc -l)" = "$FRAMES" ] || fail "decoded frames are not $FRAMES"
for shot in "$WORK"/shots.d/frame-*.png; do
  name=$(basename "$shot")
  differ=$(compare -metric AE "$shot" "$WORK/frames/$name" null: 2>&1) || true
  [ "$differ" = 0 ] || fail "$name: $differ pixels differ from the replay's picture at its time"
done

SIZE=$(stat -c %s "$GIF")
if ((CHECK)); then
  cmp -s "$GIF" "$DOCS/images/recording.gif" ||
    fail "docs/images/recording.gif is not what the program records now: run bash docs/record.sh $1"
else
  cp "$GIF" "$DOCS/images/recording.gif"
fi
echo "recording: $FRAMES frames, $((TOTAL / 100)).$(printf '%02d' $((TOTAL % 100))) s, $SIZE bytes"
