#!/usr/bin/env bash
# The window comes back where it was, in a real (virtual X) display: under a window manager
# (openbox), whose frame the window's place includes, two runs open it at the same place,
# not moved by the frame's size; the display it was on is kept with it.
#   window_place_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"
for tool in openbox xprop; do
  command -v $tool >/dev/null || fail "missing $tool (scripts/install-deps installs it)"
done

mkdir -p "$work/issue" "$work/config/vellaxo" "$work/home"
cp "$issue/Vx#4.exe" "$work/issue/"
printf '\x00\x00\xdc' >"$work/issue/Vx.Cfg"
settings=$work/config/vellaxo/vellaxo.conf
printf '[window]\nwidth = 640\nheight = 480\nx = 200\ny = 150\n' >"$settings"

start_xvfb 1920x1080
HOME=$work/home openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 300); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
  fail "openbox did not start: $(cat "$work/openbox.log")"

# One run: the reader until its window is placed, then SIGTERM; prints the window's inside
# place as "X Y".
run_once() {
  (cd "$work/issue" && XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
     SDL_AUDIODRIVER=dummy exec "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
  reader=$!
  local window
  window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
  [ -n "$window" ] || fail "no window"
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  kill "$reader"
  wait "$reader"
  reader=""
  echo "$X $Y"
}
first=$(run_once)
grep -q '^x = 200$' "$settings" && grep -q '^y = 150$' "$settings" ||
  fail "the frame's place was not kept: $(cat "$settings")"
grep -q '^display = .' "$settings" || fail "the display was not kept: $(cat "$settings")"
second=$(run_once)
[ "$first" = "$second" ] || fail "the window moved from $first to $second"
read -r x y <<<"$first"
[ "$x" -gt 200 ] && [ "$x" -lt 220 ] && [ "$y" -gt 150 ] && [ "$y" -lt 200 ] ||
  fail "the window's inside is at $first, not inside a frame at 200 150"
kill "$wm"
echo "window place end to end: ok"
