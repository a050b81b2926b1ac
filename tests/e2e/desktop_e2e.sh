#!/usr/bin/env bash
# The reader as a desktop user meets it, in a real (virtual X) window without a window
# manager, driven by xdotool: started with no terminal (standard input /dev/null) from
# another folder with the issue's folder on the command line, the first-run questions are
# answered in the window; PgDn and PgUp turn the pages of a multi-page article; a resize with
# the pointer outside the window is drawn again at once; fullscreen with no window manager
# covers the display and comes back; Esc quits and the goodbye stays in
# the window until a key. Started with no issue, it says so and shows the shelf in the window, and writes nothing. F12 saves the page into the issue's folder, paletted, with its 4:3
# copy.
#   desktop_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"

mkdir -p "$work/issue" "$work/elsewhere" "$work/config/vellaxo" "$work/state"
cp "$issue/Vx#4.exe" "$work/issue/"
# The window at 640 x 480 (the clicks below are in reader-screen pixels), from the settings.
printf '[window]\nwidth = 640\nheight = 480\nscreenshot_43 = true\n' >"$work/config/vellaxo/vellaxo.conf"

start_xvfb 1600x1200

# Started with no issue, as a menu launch in the home folder is: where it looked and how to
# name an issue, on standard error and, with no terminal, the issue shelf in the window
# until it is closed; status 1 and nothing written (no Vx.Cfg, no settings). From a pipe it ends at
# once, no window. (Choosing on the shelf: shelf_e2e.sh.)
mkdir -p "$work/home"
cp "$work/config/vellaxo/vellaxo.conf" "$work/settings-before"
no_issue() {
  (cd "$work/home" && XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
     SDL_AUDIODRIVER=dummy exec "$bin/vellaxo" "$@" >"$work/out" 2>"$work/err")
}
echo | no_issue; status=$?
[ "$status" = 1 ] || fail "no issue, from a pipe: status $status"
no_issue </dev/null &
reader=$!
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no issue: no window with the message"
sleep 1
import -window "$window" "$work/no_issue.png" 2>/dev/null || fail "screenshot no_issue"
awk -v m="$(convert "$work/no_issue.png" -format '%[fx:mean]' info:)" 'BEGIN { exit !(m > 0.005) }' ||
  fail "no issue: the message is not in the window"
kill -0 "$reader" 2>/dev/null || fail "no issue: the message did not stay"
# Closed as a session's end closes it (a key that ends the process here is left down in the X
# server for the next reader: xdotool cannot send its release to a window that is gone).
pkill -TERM -P "$reader"   # the reader, started by the no_issue subshell
wait "$reader"; status=$?
reader=""
[ "$status" = 1 ] || fail "no issue: status $status"
grep -qF "no issue here: $work/home holds no Vx#4.exe" "$work/err" || fail "no issue: where it looked"
grep -qF "vellaxo /path/to/issue" "$work/err" || fail "no issue: how to name one"
[ -z "$(ls -A "$work/home")" ] || fail "no issue: written into the folder: $(ls -A "$work/home")"
[ -z "$(ls -A "$work/state")" ] || fail "no issue: state written"
cmp -s "$work/settings-before" "$work/config/vellaxo/vellaxo.conf" || fail "no issue: settings written"
[ "$(ls -A "$work/config/vellaxo")" = vellaxo.conf ] || fail "no issue: settings folder touched"

# No terminal, another folder, the issue named on the command line; settings kept apart.
(cd "$work/elsewhere" && XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
   SDL_AUDIODRIVER=dummy exec "$bin/vellaxo" "$work/issue" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window for the first-run questions"
sleep 1.5
mean() { convert "$work/$1.png" -format '%[fx:mean]' info:; }
key() { xdotool key --window "$window" "$1"; sleep "${2:-1.5}"; }

import -window "$window" "$work/dialog.png" 2>/dev/null || fail "screenshot dialog"
awk -v m="$(mean dialog)" 'BEGIN { exit !(m > 0.01) }' || fail "the questions are not in the window"
key 0 0.5              # no music
key 8 3                # speed class 8; the intro picture comes
[ "$(od -An -tu1 "$work/issue/Vx.Cfg" | tr -s ' ')" = " 0 0 220" ] || fail "Vx.Cfg: $(od -An -tu1 "$work/issue/Vx.Cfg")"
[ ! -e "$work/elsewhere/Vx.Cfg" ] || fail "Vx.Cfg written in the starting folder"
grep -q "Vellaxo config" "$work/out" || fail "the questions did not reach standard output"

eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X; wy=$Y
click() { xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.3; xdotool click 1; sleep "${3:-1.5}"; }
click 320 240 3        # past the intro

# The first article link of the contents, opened by a click; the demo's first article has pages.
article_line=$(contents_link "$work/issue/Vx#4.exe" article)
[ -n "$article_line" ] || fail "no article link in the contents"
click "$(line_x "$article_line")" "$(line_y "$article_line")" 2
xdotool mousemove "$((wx + 600))" "$((wy + 20))"; sleep 0.5   # off the text: no highlight
shot page1
key Next 2.5
shot page2
[ "$(differ page1 page2)" -gt 1000 ] || fail "PgDn did not turn the page"
key Prior 2.5
shot page1_again
[ "$(differ page1 page1_again)" -lt 500 ] || fail "PgUp did not come back to the first page"

# F12: the page at its own size, paletted, and the 4:3 copy, named with their full paths.
key F12 0
for _ in $(seq 100); do grep -q 'screenshot .*-4x3.png$' "$work/err" && break; sleep 0.1; done
[ "$(identify -format '%w %h %r' "$work/issue/vellaxo-0001.png")" = "640 480 PseudoClass sRGB " ] ||
  fail "screenshot: $(identify -format '%w %h %r' "$work/issue/vellaxo-0001.png")"
[ "$(identify -format '%w %h' "$work/issue/vellaxo-0001-4x3.png")" = "1920 1440" ] || fail "4:3 screenshot"
grep -qF "vellaxo: screenshot $work/issue/vellaxo-0001.png" "$work/err" || fail "screenshot's path not printed"

# The picture's 4:3 area in the middle of $work/IN.png, brought back to 640 x 480 as OUT.png.
as_page() {
  local w h fw fh
  read -r w h < <(identify -format '%w %h' "$work/$1.png")
  fw=$w; fh=$(( w * 3 / 4 ))
  if [ "$fh" -gt "$h" ]; then fh=$h; fw=$(( h * 4 / 3 )); fi
  convert "$work/$1.png" -crop "${fw}x$fh+$(( (w - fw) / 2 ))+$(( (h - fh) / 2 ))" +repage \
    -resize 640x480! "$work/$2.png"
}
rmse() { compare -metric RMSE "$work/$1.png" "$work/$2.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }

# A resize with the pointer outside the window: drawn again at once, no input needed.
xdotool mousemove 5 5; sleep 0.5   # the top-left corner: outside the window
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowsize "$window" 1000 750
# Drawn again with no input: looked at after half a second, then once a second for a few more
# on a busy machine (the redraw itself follows the resize event at once).
convert "$work/page1_again.png" -crop "640x480+$wx+$wy" +repage "$work/before.png"
repainted=""
for wait in 0.5 1 1 1; do
  sleep "$wait"
  import -window "$window" "$work/resized.png" 2>/dev/null || fail "screenshot of the resized window"
  read -r rw rh < <(identify -format '%w %h' "$work/resized.png")
  [ "$rw" -gt 800 ] && [ "$rh" -gt 600 ] || continue
  as_page resized after
  rmse=$(rmse before after)
  if awk -v e="$rmse" 'BEGIN { exit !(e < 0.08) }'; then repainted=1; break; fi
done
[ -n "$repainted" ] || fail "the resized window is not the page (RMSE ${rmse:-?}, ${rw:-?}x${rh:-?})"

# Fullscreen with no window manager: the page covers the display (4:3 like the picture),
# scaled and centred; leaving it puts the window back as it was.
key F11 2
shot full
as_page full full_page
rmse=$(rmse before full_page)
# (2.5 times larger, smoothed: a little further from the 640 x 480 original when shrunk
# back; a cropped or misplaced picture is far further.)
awk -v e="$rmse" 'BEGIN { exit !(e < 0.12) }' || fail "fullscreen is not the page (RMSE $rmse)"
key F11 2
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 750 ] || fail "after fullscreen the window is ${WIDTH}x$HEIGHT"
import -window "$window" "$work/back.png" 2>/dev/null || fail "screenshot after fullscreen"
as_page back back_page
rmse=$(rmse before back_page)
awk -v e="$rmse" 'BEGIN { exit !(e < 0.08) }' || fail "after fullscreen the window is not the page (RMSE $rmse)"

# Esc quits; the goodbye stays in the window until a key (or three seconds).
goodbye="Have a nice DOS (or other system) at least 7.0"
key Escape 0
for _ in $(seq 200); do [ "$(tail -c ${#goodbye} "$work/out")" = "$goodbye" ] && break; sleep 0.05; done
[ "$(tail -c ${#goodbye} "$work/out")" = "$goodbye" ] || fail "goodbye message on standard output"
sleep 0.5
kill -0 "$reader" 2>/dev/null || fail "the goodbye did not stay"
xdotool key --window "$window" space
for _ in $(seq 100); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
kill -0 "$reader" 2>/dev/null && fail "the reader did not end after the key"
wait "$reader"; status=$?
reader=""
[ "$status" = 0 ] || fail "exit status $status"
[ -s "$work/config/vellaxo/vellaxo.conf" ] || fail "the window's size was not kept"
grep -q "^width = 1000\$" "$work/config/vellaxo/vellaxo.conf" || fail "settings: $(cat "$work/config/vellaxo/vellaxo.conf")"
echo "desktop end to end: ok"
