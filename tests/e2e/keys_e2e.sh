#!/usr/bin/env bash
# Keys as a user meets them, on keyboard layouts other than the US one, in a real (virtual X)
# window driven by xdotool. French layout (setxkbmap fr): the setup dialog in the window
# takes the digits typed (Shift with the top row) and not the unshifted & as a 1; Enter goes
# on from the intro picture as a click does, but does nothing on the reader screen; F1 shows
# the keys over the page until a key (Esc, which does not quit then); M mutes, and - (the 6
# key unshifted) is softer.
# German layout: - (a key of its own there) is softer. The settings' [keys] remap mute and
# softer, and the rewrite keeps them.
#   keys_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"
command -v setxkbmap >/dev/null || fail "missing setxkbmap (scripts/install-deps installs it)"

mkdir -p "$work/issue"
cp "$issue/Vx#4.exe" "$work/issue/"
start_xvfb 1024x768
setxkbmap fr || fail "setxkbmap fr"
env_for_reader=(XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" SDL_AUDIODRIVER=dummy)
mean() { convert "$work/$1.png" -format '%[fx:mean]' info:; }

# The dialog on the French layout: the unshifted & key is no answer, Shift+& (the 1) is.
(cd "$work/issue" && exec env "${env_for_reader[@]}" "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window for the dialog"
sleep 1.5
xdotool key --window "$window" ampersand; sleep 0.5
[ ! -e "$work/issue/Vx.Cfg" ] || fail "& answered"
xdotool type --window "$window" 0; sleep 0.5   # no music: Shift + the à key
xdotool type --window "$window" 8; sleep 3     # speed class 8: Shift + the _ key
[ "$(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null | tr -s ' ')" = " 0 0 220" ] ||
  fail "the digits typed were not the answers: $(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null)"

# Enter goes on from the intro as a click does.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove "$((X + 100))" "$((Y + 64))"   # over the contents' first text line
import -window "$window" "$work/intro.png" 2>/dev/null
xdotool key --window "$window" Return; sleep 3
import -window "$window" "$work/contents.png" 2>/dev/null
[ "$(differ intro contents)" -gt 10000 ] || fail "Enter did not go on from the intro"
# On the reader screen Enter clicks nothing, not even the line under the pointer.
xdotool key --window "$window" Return; sleep 2
import -window "$window" "$work/after-enter.png" 2>/dev/null
[ "$(differ contents after-enter)" -lt 2000 ] || fail "Enter acted on the reader screen"
# F1 shows the keys over the page; any key closes it, gives the page back and acts on nothing.
xdotool key --window "$window" F1; sleep 1
import -window "$window" "$work/keys.png" 2>/dev/null
[ "$(differ after-enter keys)" -gt 20000 ] || fail "F1 showed no keys"
xdotool key --window "$window" Escape; sleep 1.5
import -window "$window" "$work/after-keys.png" 2>/dev/null
[ "$(differ after-enter after-keys)" -lt 2000 ] || fail "the page did not come back as it was after the keys"

# M mutes, where the French layout puts M; - is softer where the French layout puts it (the
# 6 key, unshifted) and where the German one does.
xdotool key --window "$window" m; sleep 0.5
xdotool key --window "$window" minus; sleep 0.5
setxkbmap de || fail "setxkbmap de"
sleep 0.5
xdotool key --window "$window" minus; sleep 0.5
kill "$reader"; wait "$reader"; reader=""
# (A value may be followed by the explanation the first file written gives it.)
settings=$work/config/vellaxo/vellaxo.conf
grep -q '^mute = true\( \|$\)' "$settings" || fail "M did not mute on the French layout: $(cat "$settings")"
grep -q '^volume = 80\( \|$\)' "$settings" || fail "- was not softer on the French and German layouts: $(cat "$settings")"

# The settings' [keys] give mute to F9 and softer to F8, so M and - do nothing now; Space,
# the reader's own key, is refused with one warning. The rewrite at the end changes the
# mute and volume lines and keeps the user's comment and [keys] as written.
printf '# my keys\n[keys]\nmute = F9, Space\nsofter = F8\n' >>"$settings"
(cd "$work/issue" && exec env "${env_for_reader[@]}" "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window with [keys]"
sleep 1.5
xdotool key --window "$window" Return; sleep 3   # past the intro
for k in F9 m F8 minus; do xdotool key --window "$window" "$k"; sleep 0.5; done
kill "$reader"; wait "$reader"; reader=""
grep -q '^mute = false\( \|$\)' "$settings" || fail "[keys]: F9 and M together did not leave mute off: $(cat "$settings")"
grep -q '^volume = 70\( \|$\)' "$settings" || fail "[keys]: F8 softer and - not: $(cat "$settings")"
grep -q '^# my keys$' "$settings" && grep -q '^mute = F9, Space$' "$settings" ||
  fail "[keys]: the user's lines were not kept: $(cat "$settings")"
[ "$(grep -c "mute = Space: the reader's own key" "$work/err")" = 1 ] || fail "[keys]: Space not reported once"
echo "keys end to end: ok"
