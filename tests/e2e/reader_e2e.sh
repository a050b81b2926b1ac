#!/usr/bin/env bash
# The real reader in a real window: Xvfb, xdotool and ImageMagick drive and watch
# build/bin/vellaxo on the demo issue: open an article from the contents, step a page, go
# back, press the colour-scheme button twice, follow the program link (answering the
# question over the page with Cancel, then with Tab, Space and Enter: Run, kept), quit. Checks the configuration byte, the
# goodbye message and screenshots.
#   reader_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"

cp "$issue/Vx#4.exe" "$issue/HELLO" "$work/"
printf '\x00\x00\xdc' > "$work/Vx.Cfg"   # scheme 0, no music, speed 220

start_xvfb 800x600

# The reader's own settings go to the work folder, not the user's.
(cd "$work" && XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy \
   exec "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!

window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window appeared"
sleep 2
# Geometry of the window's client area on the root window.
eval "$(xdotool getwindowgeometry --shell "$window")"
wx=$X; wy=$Y
click() {  # click at reader-screen coordinates (the window shows 640 x 480 at scale 1)
  xdotool mousemove "$((wx + $1))" "$((wy + $2))"; sleep 0.3
  xdotool click 1; sleep "${3:-1.5}"
}
mean() { convert "$work/$1.png" -format '%[fx:mean]' info:; }

shot_settled intro
click 320 240 3          # the button ends the intro; the contents fade in
shot_settled contents

# The contents' link lines, from the layout the reader itself uses.
article_line=$(contents_link "$work/Vx#4.exe" article)
program_line=$(contents_link "$work/Vx#4.exe" program)
[ -n "$article_line" ] && [ -n "$program_line" ] || fail "no article or program link in the contents"

click "$(line_x "$article_line")" "$(line_y "$article_line")" 2
shot_settled article
click 88 455 2           # next page
shot_settled next_page
click 146 455 2          # back: the contents again
shot_settled back
click 205 455 2.5        # colour scheme 1
click 205 455 2.5        # colour scheme 2
shot_settled schemes
# The program link asks first, over the page; Esc (as Enter would) answers Cancel.
greeting="Hello from Vellaxo #4!"
xdotool mousemove "$((wx + $(line_x "$program_line")))" "$((wy + $(line_y "$program_line")))"
sleep 0.5
shot_settled hover       # the page, the program link lit under the pointer
click "$(line_x "$program_line")" "$(line_y "$program_line")" 1
shot_settled question
[ "$(differ hover question)" -gt 20000 ] || fail "no question over the page"
xdotool key Escape
sleep 4                  # the screen fades out and in again, as after a program that cannot run
grep -q "$greeting" "$work/out" && fail "HELLO ran although the answer was Cancel"
shot_settled cancelled
[ "$(differ hover cancelled)" -lt 2000 ] || fail "the page did not come back after Cancel"
# Again: Tab to Run, then Space, which ticks "Remember my answer" and runs nothing, then
# Enter on Run. HELLO greets on the reader's standard output (in the sandbox, where there
# is one, it cannot leave HELLO.RAN in the read-only folder).
click "$(line_x "$program_line")" "$(line_y "$program_line")" 1
shot_settled question_again
xdotool key Tab space
sleep 2
grep -q "$greeting" "$work/out" && fail "Space on Run ran HELLO"
shot_settled ticked
[ "$(differ question_again ticked)" -gt 0 ] || fail "Space did not tick the box"
xdotool key Return
for _ in $(seq 150); do grep -q "$greeting" "$work/out" && break; sleep 0.1; done
grep -q "$greeting" "$work/out" || fail "the program link did not run HELLO"
grep -q " always$" "$work/state/vellaxo/programs" || fail "the ticked answer was not kept"
sleep 4                  # the reader screen is rebuilt and fades in
shot_settled after_program
click 382 455 2          # quit
for _ in $(seq 100); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
kill -0 "$reader" 2>/dev/null && fail "the reader did not end"
wait "$reader"; status=$?
reader=""

[ "$status" = 0 ] || fail "exit status $status"
# HELLO shares the reader's standard output; the goodbye message comes last, as it stands.
goodbye="Have a nice DOS (or other system) at least 7.0"
[ "$(tail -c ${#goodbye} "$work/out")" = "$goodbye" ] || fail "goodbye message"
[ "$(od -An -tu1 -N1 "$work/Vx.Cfg" | tr -d ' ')" = 2 ] || fail "scheme byte not written back"
for s in intro contents article next_page back schemes question after_program; do
  awk -v m="$(mean $s)" 'BEGIN { exit !(m > 0.01) }' || fail "screenshot $s is black"
done
[ "$(differ contents article)" -gt 1000 ] || fail "the article looks like the contents"
[ "$(differ article next_page)" -gt 1000 ] || fail "the next page looks like the first"
[ "$(differ back schemes)" -gt 1000 ] || fail "the colour scheme did not change"
[ "$(differ contents back)" -lt 2000 ] || fail "back did not return to the contents"
echo "reader end to end: ok"
