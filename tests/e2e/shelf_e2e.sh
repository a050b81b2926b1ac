#!/usr/bin/env bash
# The issue shelf and going back to the page last read, in a real (virtual X) window driven by
# xdotool, as a desktop user meets them (no terminal, started in the home folder):
#  - started with no issue, the shelf shows; the issue's folder is typed, completed with Tab
#    and opened with Enter; the shelf asked for during its intro lists it; an article is
#    opened and paged forward; the reader quits;
#  - started again, the shelf lists the issue read; a click on it opens it; after the intro
#    the reader offers to go back, Enter takes it there: the page shown at the quit, again;
#  - the shelf key over that page shows the shelf; Enter on the issue read closes it and the
#    page stays; another issue's folder typed on its line is entered from its intro, on the
#    same window; Esc ends it.
#   shelf_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"

home="$work/home"
mkdir -p "$home/issues/demo" "$home/issues/other" "$home/notes" "$work/config/vellaxo" "$work/state"
for folder in demo other; do
  cp "$issue/Vx#4.exe" "$home/issues/$folder/"
  printf '\x00\x00\xdc' >"$home/issues/$folder/Vx.Cfg"   # scheme 0, no music, speed 220
done
printf '[window]\nwidth = 640\nheight = 480\n' >"$work/config/vellaxo/vellaxo.conf"

start_xvfb 1024x768

start() {
  (cd "$home" && HOME="$home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
     SDL_AUDIODRIVER=dummy exec "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
  reader=$!
  window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
  [ -n "$window" ] || fail "no window"
  sleep 1.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  wx=$X; wy=$Y
}
key() { xdotool key --window "$window" "$@"; sleep 1; }
click() { xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.3; xdotool click 1; sleep "${3:-1.5}"; }
ended() {
  for _ in $(seq 100); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$reader" 2>/dev/null && fail "the reader did not end"
  wait "$reader"; status=$?
  reader=""
}
# The first article link of the contents: its line's place on the reader screen.
article_line=$(contents_link "$issue/Vx#4.exe" article)
[ -n "$article_line" ] || fail "no article link in the contents"
article_x=$(line_x "$article_line")
article_y=$(line_y "$article_line")

# No issue in the home folder: the shelf, nothing read before. By keys: type, Tab, Enter.
start
shot_settled empty_shelf
grep -qF "no issue here: $home holds no Vx#4.exe" "$work/err" || fail "no issue: not said"
xdotool type --window "$window" --delay 50 "issues/de"
key Tab
shot_settled completed
[ "$(differ empty_shelf completed)" -gt 100 ] || fail "Tab did not complete the line"
xdotool key --window "$window" Return; sleep 0.4
# The shelf asked for during the intro's fade already lists the issue opened (its folder
# is written in hex); Esc goes back to the intro.
key o
folder_hex=$(printf '%s' "$home/issues/demo" | od -An -tx1 | tr -d ' \n')
grep -qF " $folder_hex " "$work/state/vellaxo/shelf" 2>/dev/null ||
  fail "the shelf asked for during the intro does not list the issue being read"
key Escape
sleep 2
shot_settled intro
[ "$(differ completed intro)" -gt 20000 ] || fail "Enter on the line did not open the issue"
click 320 240 3          # past the intro
click "$article_x" "$article_y" 2
key Next; sleep 1.5      # the article's second page
xdotool mousemove "$((wx + 600))" "$((wy + 20))"
shot_settled left_at
grep -q ' 1$' "$work/state/vellaxo/shelf" || fail "the page was not kept: $(cat "$work/state/vellaxo/shelf")"
key Escape               # quits; the goodbye lingers its 3 s (a key that ended the process
ended                    # would be left down in the X server: its window is gone at the press)
[ "$status" = 0 ] || fail "first run: status $status"

# Again: the issue is on the shelf; a click on its row (text row 3 of 25, shown at 4:3).
start
shot_settled shelf
[ "$(differ empty_shelf shelf)" -gt 500 ] || fail "the issue read is not on the shelf"
click 200 $(( (3 * 16 + 8) * 480 / 400 )) 3
click 320 240 3          # past the intro: the offer to go back
shot_settled offer
key Return; sleep 2      # back to the page left
xdotool mousemove "$((wx + 600))" "$((wy + 20))"
shot_settled resumed
[ "$(differ left_at resumed)" -lt 500 ] || fail "not back at the page left ($(differ left_at resumed) pixels differ)"

# The shelf key over the page; Enter on the issue read closes the shelf and leaves its page
# as it was.
key o
shot_settled shelf_over_page
[ "$(differ resumed shelf_over_page)" -gt 20000 ] || fail "the shelf key showed no shelf"
key Return; sleep 1.5
xdotool mousemove "$((wx + 600))" "$((wy + 20))"
shot_settled same_page
[ "$(differ resumed same_page)" -lt 500 ] || fail "Enter on the issue read did not give its page back"
grep -q "Have a nice DOS" "$work/out" && fail "Enter on the issue read ended it"
# Another issue's folder typed on the shelf's line is entered, on the same window.
key o
xdotool type --window "$window" --delay 20 "$home/issues/other/"
key Return; sleep 3
[ "$(xdotool search --name 'Vellaxo' | head -1)" = "$window" ] || fail "another window for the next issue"
grep -q "Have a nice DOS" "$work/out" || fail "the issue left was not ended as its quit button ends it"
click 320 240 3          # past the intro
key Escape               # quit
ended
[ "$status" = 0 ] || fail "second run: status $status"
echo "shelf end to end: ok"
