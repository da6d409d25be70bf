# Sourced by the window tests: a display of their own.
#
#   start_xvfb WORK WxH   starts Xvfb (it picks a free display number and
#                         writes it to fd 3), sets XVFB_PID and DISPLAY, and
#                         gives SDL that display and the dummy audio driver.
#                         Status 1 when Xvfb did not start.
# The caller kills "$XVFB_PID" in its cleanup.
start_xvfb() {
  local work=$1 size=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS
  export SDL_AUDIODRIVER=dummy
}
