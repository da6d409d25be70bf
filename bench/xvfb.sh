# Sourced by the display benchmarks: an Xvfb of their own (1920 x 1440) in
# the folder $WORK, which goes with it when the script ends; SDL on that
# display with no sound.
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; wait $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
