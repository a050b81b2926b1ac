#!/usr/bin/env bash
# A reader idling on a still screen in a real (virtual X) window, its music on, sleeps until
# something needs it, with no timeout of its own: a quit signal must still end it at once and
# cleanly, as its quit button does. SIGINT on the intro picture, SIGTERM on the contents page;
# each run must end within a bound far above what it takes (a hang fails, no timing).
#   still_signal_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"

cp "$issue/Vx#4.exe" "$work/"
start_xvfb 800x600
goodbye="Have a nice DOS (or other system) at least 7.0"

# One run: SIGNAL once the screen SCREEN (intro or contents) has stood still a while.
run_once() {
  local signal=$1 screen=$2
  printf '\x00\x01\xdc' >"$work/Vx.Cfg"  # scheme 0, music on the converter, speed 220
  (cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
     SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
     exec "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
  reader=$!
  local window
  window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
  [ -n "$window" ] || fail "no window appeared"
  shot_settled intro
  if [ "$screen" = contents ]; then
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove "$((X + 320))" "$((Y + 240))"
    sleep 0.3
    xdotool click 1
    sleep 3
    shot_settled contents
    [ "$(differ intro contents)" -gt 1000 ] || fail "the contents did not come"
  fi
  sleep 2  # idle: the wait for events has begun
  kill "-$signal" "$reader"
  for _ in $(seq 200); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$reader" 2>/dev/null && fail "SIG$signal on the still $screen did not end the reader"
  wait "$reader"
  local status=$?
  reader=""
  [ "$status" = 0 ] || fail "SIG$signal on the still $screen: exit status $status"
  [ "$(tail -c ${#goodbye} "$work/out")" = "$goodbye" ] ||
    fail "SIG$signal on the still $screen: no goodbye message, not the quit button's ending"
}
run_once INT intro
run_once TERM contents
echo "still screen signal end to end: ok"
