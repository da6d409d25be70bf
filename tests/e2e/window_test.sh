#!/usr/bin/env bash
# End-to-end test of the window: the real program under Xvfb, keys from
# xdotool, screenshots of the window checked where the board's parts belong.
#
#   bash tests/e2e/window_test.sh path/to/tropfmeister
#
# Every wait polls the screen (or the process) with a time limit, so a slow
# machine only makes it slower, not flaky. Needs Xvfb, xdotool, xprop and
# ImageMagick (import, convert, identify).
set -u
BIN=$(readlink -f "${1:?usage: window_test.sh path/to/tropfmeister}")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tropf-e2e.XXXXXX")
XVFB_PID=""
PROG_PID=""
FAILED=0

cleanup() {
  [ -n "$PROG_PID" ] && kill "$PROG_PID" 2>/dev/null && wait "$PROG_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  if [ "$FAILED" = 0 ] || [ -z "${KEEP_E2E:-}" ]; then rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  FAILED=1
  echo "FAIL: $*" >&2
  [ -f "$WORK/shot.png" ] && cp "$WORK/shot.png" "$WORK/failed.png" && echo "  last screenshot: $WORK/failed.png" >&2
  [ -s "$WORK/stderr" ] && { echo "  program's stderr:" >&2; sed 's/^/    /' "$WORK/stderr" >&2; }
  KEEP_E2E=1
  exit 1
}
step() { echo "-- $*"; }

for tool in Xvfb xdotool xprop import convert identify; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# ---- A display of our own: Xvfb picks a free number and writes it to fd 3.
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
start_xvfb "$WORK" 1600x1200 || fail "Xvfb did not start"
cd "$WORK"

# ---- Screen helpers ---------------------------------------------------------
WID=""
start_program() {  # options...
  : >"$WORK/stderr"
  "$BIN" "$@" 2>"$WORK/stderr" &
  PROG_PID=$!
  WID=$(timeout 15 xdotool search --sync --name '^Tropfmeister$' 2>/dev/null | head -n1)
  [ -n "$WID" ] || fail "no window titled Tropfmeister appeared"
  # No window manager: give the window the keyboard focus directly.
  xdotool windowfocus "$WID" 2>/dev/null || xdotool mousemove --window "$WID" 10 10
}

# Takes a screenshot of the window and works out where the page is in it, as
# the program places it: a 4:3 picture, centred.
PAGE_W=640
PAGE_H=480
shot() {
  import -window "$WID" "$WORK/shot.png" 2>/dev/null || return 1
  read -r WIN_W WIN_H < <(identify -format '%w %h\n' "$WORK/shot.png")
  PIC_H=$((WIN_H < WIN_W * 3 / 4 ? WIN_H : WIN_W * 3 / 4))
  PIC_W=$(((PIC_H * 4 + 1) / 3))
  ((PIC_W > WIN_W)) && PIC_W=$WIN_W
  PIC_X=$(((WIN_W - PIC_W) / 2))
  PIC_Y=$(((WIN_H - PIC_H) / 2))
}

# Window pixels of colour C (#RRGGBB) in the page rectangle x y w h.
count() {  # colour x y w h
  local x0=$((PIC_X + $2 * PIC_W / PAGE_W)) y0=$((PIC_Y + $3 * PIC_H / PAGE_H))
  local x1=$((PIC_X + ($2 + $4) * PIC_W / PAGE_W)) y1=$((PIC_Y + ($3 + $5) * PIC_H / PAGE_H))
  convert "$WORK/shot.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage \
    -fuzz 4% -fill black +opaque "$1" -fill white -opaque "$1" -precision 12 -format '%[fx:round(mean*w*h)]' info:
}

# Window pixels that are not black in the page rectangle x y w h.
lit() {  # x y w h
  local x0=$((PIC_X + $1 * PIC_W / PAGE_W)) y0=$((PIC_Y + $2 * PIC_H / PAGE_H))
  local x1=$((PIC_X + ($1 + $3) * PIC_W / PAGE_W)) y1=$((PIC_Y + ($2 + $4) * PIC_H / PAGE_H))
  convert "$WORK/shot.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage \
    -fuzz 2% -fill white +opaque black -precision 12 -format '%[fx:round(mean*w*h)]' info:
}

# Polls: takes screenshots until the check (a shell function) passes.
wait_for() {  # seconds description check
  local limit=$1 what=$2 check=$3 end=$((SECONDS + $1))
  while ((SECONDS <= end)); do
    kill -0 "$PROG_PID" 2>/dev/null || fail "the program ended while waiting for: $what"
    if shot && $check; then return 0; fi
    sleep 0.2
  done
  fail "not within ${limit}s: $what"
}

wait_exit() {  # seconds; sets STATUS
  local end=$((SECONDS + $1))
  while kill -0 "$PROG_PID" 2>/dev/null; do
    ((SECONDS > end)) && fail "the program did not end within $1s"
    sleep 0.1
  done
  wait "$PROG_PID"
  STATUS=$?
  PROG_PID=""
}

key() { xdotool key --clearmodifiers "$@"; }

# ---- What the screens look like (mode 12 page coordinates) -------------------
GREEN='#55FF55'  # 10, light green
RED='#FF5555'    # 12, light red
BLUE='#5555FF'   # 9, light blue
YELLOW='#FFFF55' # 14
WHITE='#FFFFFF'  # 15

title_shown() {
  PAGE_W=320 PAGE_H=200
  local n
  n=$(lit 0 0 320 200)
  PAGE_W=640 PAGE_H=480
  ((n > PIC_W * PIC_H / 20)) && (($(count "$GREEN" 10 74 1 401) < 100))
}
board_shown() {
  # The square's outline on all four sides, the circle, the banner.
  (($(count "$GREEN" 10 80 1 390) > 390 * PIC_H / 480 * 9 / 10)) || return 1
  (($(count "$GREEN" 20 74 380 1) > 380 * PIC_W / 640 * 9 / 10)) || return 1
  (($(count "$GREEN" 410 80 1 390) > 390 * PIC_H / 480 * 9 / 10)) || return 1
  (($(count "$GREEN" 20 474 380 1) > 380 * PIC_W / 640 * 9 / 10)) || return 1
  (($(count "$RED" 12 76 397 397) > 1000 * PIC_W / 640)) || return 1
  (($(count "$BLUE" 0 16 584 32) > 2000 * PIC_W / 640)) || return 1
}
DROPS_BOX="110 174 200 200"  # inside the circle, clear of its lines
drops() { lit $DROPS_BOX; }
panel_shown() { (($(count "$GREEN" 432 120 200 64) > 150)) && (($(lit 432 120 200 64) > 600)); }
many_drops() { (($(drops) > 300)); }
no_drops() { (($(drops) < 20)); }
help_shown() {
  (($(count "$YELLOW" 4 20 1 440) > 440 * PIC_H / 480 * 9 / 10)) && (($(count "$GREEN" 10 74 1 401) < 50))
}
saver_shown() {
  PAGE_W=320 PAGE_H=200
  local n
  n=$(count "$WHITE" 0 0 320 200)
  PAGE_W=640 PAGE_H=480
  ((n > 500)) && (($(count "$GREEN" 10 74 1 401) < 50))
}
farewell_shown() { (($(count "$YELLOW" 248 208 128 8) > 200)); }

# ---- The run -----------------------------------------------------------------
step "start: the title screen waits for a key"
start_program --scale 2
wait_for 20 "the title screen" title_shown
sleep 0.5
title_shown || fail "the title screen did not wait for a key"

step "the window names the desktop entry and shows the program's icon (64 x 64, the light-green outline)"
xprop -id "$WID" WM_CLASS | grep -q '"test.tropfmeister.Tropfmeister", "test.tropfmeister.Tropfmeister"' ||
  fail "window class: $(xprop -id "$WID" WM_CLASS)"
icon=$(xprop -id "$WID" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | cut -d, -f1-3)
[ "$icon" = "_NET_WM_ICON = 64, 64, $((0xFF55FF55))" ] || fail "window icon: $icon"

step "a key: the board appears (square light green, circle light red, banner light blue)"
key x
wait_for 20 "the experiment board" board_shown

step "the statistics panel and the drops"
wait_for 20 "the statistics panel" panel_shown
wait_for 20 "drops inside the circle" many_drops

step "Space: a fresh board, then the drops again"
key space
wait_for 10 "a fresh board without drops" no_drops
wait_for 20 "the board after Space" board_shown
wait_for 20 "drops after Space" many_drops

step "PrintScreen: a screenshot of the visible page in the current folder"
key Print
for _ in $(seq 50); do [ -s "$WORK/tropfmeister-001.png" ] && break; sleep 0.1; done
[ -s "$WORK/tropfmeister-001.png" ] || fail "PrintScreen wrote no tropfmeister-001.png"
[ "$(identify -format '%wx%h' "$WORK/tropfmeister-001.png")" = 640x480 ] || fail "the screenshot is not 640x480"
grep -q "tropfmeister-001.png" "$WORK/stderr" || fail "the screenshot's place was not told on stderr"

step "F1: the help page in its yellow frame; Alt+Enter twice leaves it there; a key leaves it"
key F1
wait_for 15 "the help page" help_shown
key alt+Return
sleep 1
key alt+Return
sleep 1
wait_for 10 "the help page after Alt+Enter twice" help_shown
sleep 1
help_shown || fail "Alt+Enter reached the program: the help page closed"
key q
wait_for 20 "the board after the help page" board_shown

step "F2: the screen saver's white cube; a key leaves it"
key F2
wait_for 15 "the screen saver" saver_shown
key q
wait_for 20 "the board after the screen saver" board_shown

step "Alt+Enter: full screen without a window manager, the whole board 4:3 and centred; and back"
key alt+Return
# The display is 1600 x 1200: the page is enlarged 2.5 times, so a line of the
# page is two or three columns, some of them mixed with black; each side of
# the square is looked for in a strip around it.
full_screen_board() {
  ((WIN_W == 1600 && WIN_H == 1200 && PIC_W == 1600 && PIC_X == 0)) || return 1
  (($(count "$GREEN" 8 80 5 390) > 390 * PIC_H / 480 * 9 / 10)) || return 1
  (($(count "$GREEN" 408 80 5 390) > 390 * PIC_H / 480 * 9 / 10)) || return 1
  (($(count "$GREEN" 20 472 380 5) > 380 * PIC_W / 640 * 9 / 10)) || return 1
  (($(count "$RED" 12 76 397 397) > 600 * PIC_W / 640)) || return 1
  (($(count "$BLUE" 0 16 584 32) > 2000 * PIC_W / 640)) || return 1
}
wait_for 10 "the whole board over the whole display" full_screen_board
key alt+Return
sleep 1
wait_for 10 "the board after full screen" board_shown

step "Ctrl+F12 twice: 4x, said in the title; Ctrl+F11 twice: back to 1; the program saw none of them"
title_is() { [ "$(xdotool getwindowname "$WID")" = "$1" ]; }
wait_title() {  # seconds title
  local end=$((SECONDS + $1))
  until title_is "$2"; do
    ((SECONDS > end)) && fail "the title is \"$(xdotool getwindowname "$WID")\", not \"$2\""
    sleep 0.1
  done
}
key ctrl+F12 ctrl+F12
wait_title 10 "Tropfmeister — 4×"
key ctrl+F11 ctrl+F11
wait_title 10 "Tropfmeister"
wait_for 10 "the board still there after the speed keys" board_shown

step "Ctrl+PrintScreen: a recording while the drops fall, said in the title and on stderr; again: written"
key ctrl+Print
wait_title 10 "Tropfmeister — recording tropfmeister-001.gif"
sleep 2
key ctrl+Print
wait_title 10 "Tropfmeister"
for _ in $(seq 50); do grep -q "recording saved as .*tropfmeister-001.gif" "$WORK/stderr" && break; sleep 0.1; done
grep -q "recording saved as .*tropfmeister-001.gif" "$WORK/stderr" || fail "the recording's place was not told on stderr"
FRAMES=$(identify "$WORK/tropfmeister-001.gif" 2>/dev/null | wc -l)
CENTIS=$(identify -format '%T\n' "$WORK/tropfmeister-001.gif" 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
((FRAMES > 20 && CENTIS >= 150 && CENTIS <= 400)) ||
  fail "the recording has $FRAMES frames and $CENTIS cs, not some 2 s of falling drops"
[ "$(identify -format '%W x %H\n' "$WORK/tropfmeister-001.gif" | head -n1)" = "640 x 480" ] ||
  fail "the recording is not 640 x 480"

step "keys hammered and the window resized: the program goes on"
xdotool type --delay 2 "qwertzuiopasdfghjklyxcvbnm1234567890,.-#+<"
key Up Down Left Right F3 F5 shift+F1 ctrl+a alt+x Home End Insert Delete Tab
xdotool windowsize "$WID" 1400 960
wait_for 10 "the board in a wider window, with bars left and right" board_shown
((PIC_X == 60)) || fail "the picture is not centred in the wider window (x $PIC_X)"
[ "$(convert "$WORK/shot.png" -crop 60x960+0+0 +repage -format '%[fx:maxima]' info:)" = 0 ] ||
  fail "the bar left of the picture is not black"
BEFORE=$(drops)
more_drops() { (($(drops) > BEFORE + 100)); }
wait_for 10 "more drops after the keys (the run goes on)" more_drops

step "Esc: the farewell, then the program ends by itself with status 0"
key Escape
wait_for 15 "the farewell" farewell_shown
wait_exit 30
[ "$STATUS" = 0 ] || fail "Esc: exit status $STATUS, not 0"

step "started in full screen, Alt+Enter gives the window; Alt+F4 ends the program at once with status 0"
start_program --fullscreen --scale 1
key x
wait_for 20 "the whole board over the whole display from the start" full_screen_board
key alt+Return
sleep 1
wait_for 20 "the whole board in a window at scale 1" board_shown
((WIN_W == 640 && WIN_H == 480)) || fail "the window after full screen is ${WIN_W}x${WIN_H}, not 640x480"
key alt+F4
wait_exit 10
[ "$STATUS" = 0 ] || fail "Alt+F4: exit status $STATUS, not 0"
[ -s "$WORK/stderr" ] && fail "unexpected output on stderr"

step "--scale 16 is more than the desktop: the largest multiple that fits, and one line saying so"
start_program --scale 16
wait_for 20 "the title screen in the clamped window" title_shown
((WIN_W == 1280 && WIN_H == 960)) || fail "--scale 16 gave a window of ${WIN_W}x${WIN_H}, not 1280x960"
[ "$(wc -l <"$WORK/stderr")" = 1 ] && grep -q -- "--scale 16" "$WORK/stderr" ||
  fail "--scale 16 was not said in one line: $(cat "$WORK/stderr")"
key alt+F4
wait_exit 10

step "command line: a bad option is named in one line; status 2"
"$BIN" --bogus >"$WORK/out" 2>"$WORK/err"
STATUS=$?
[ "$STATUS" = 2 ] || fail "--bogus: status $STATUS, not 2"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -q -- "--bogus" "$WORK/err" || fail "--bogus is not named in one line: $(cat "$WORK/err")"
"$BIN" --scale 0 >/dev/null 2>&1
[ $? = 2 ] || fail "--scale 0 is not refused with status 2"
for bad in 0 -1 abc 1e9 ""; do
  if [ -n "$bad" ]; then "$BIN" --speed "$bad" >/dev/null 2>"$WORK/err"; else "$BIN" --speed >/dev/null 2>"$WORK/err"; fi
  STATUS=$?
  [ "$STATUS" = 2 ] || fail "--speed '$bad': status $STATUS, not 2"
  [ "$(wc -l <"$WORK/err")" = 1 ] && grep -q -- "--speed" "$WORK/err" || fail "--speed '$bad' is not said in one line"
done
"$BIN" --help >"$WORK/out" 2>&1 && grep -q -- "--square-pixels" "$WORK/out" || fail "--help"
"$BIN" --version | grep -q '^tropfmeister [0-9]' || fail "--version"

step "no display: one line on stderr, status 1"
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$BIN" >"$WORK/out" 2>"$WORK/err"
STATUS=$?
[ "$STATUS" = 1 ] || fail "without a display: status $STATUS, not 1"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "without a display: not exactly one line on stderr: $(cat "$WORK/err")"
# An empty SDL_VIDEODRIVER asks for no driver: still no display, not an invisible run.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= timeout 20 "$BIN" >"$WORK/out" 2>"$WORK/err"
STATUS=$?
[ "$STATUS" = 1 ] || fail "with an empty SDL_VIDEODRIVER and no display: status $STATUS, not 1"

echo "PASS"
