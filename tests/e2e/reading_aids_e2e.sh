#!/usr/bin/env bash
# The reading aids in a real (virtual X) window, driven by xdotool and read back with xclip:
# Ctrl+C copies the page shown to the clipboard and the primary selection and says so in
# the title, Ctrl+Shift+C the whole article (and presses no button: the pointer stands on a
# link); Tab lights up the first link, Shift+Tab goes round to the last without pressing the
# focused one, Enter follows the focused link, and the copy is then the new page. With
# `speech = follow`, a fake speech service on a private socket hears the intro picture's
# name, each page shown and each link focused, each in its own language (speech_language =
# auto), each key stopping what was said.
#   reading_aids_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
. "$(dirname "$0")/x_session.sh"
command -v xclip >/dev/null || fail "missing xclip (scripts/install-deps installs it)"
[ -x "$bin/fake_speech_service" ] || fail "missing $bin/fake_speech_service (build it)"

mkdir -p "$work/issue"
cp "$issue/Vx#4.exe" "$work/issue/"
printf '\0\0\334' >"$work/issue/Vx.Cfg"   # no music, speed 220: no setup dialog
mkdir -p "$work/config/vellaxo"
printf '[reading]\nspeech = follow\n' >"$work/config/vellaxo/vellaxo.conf"
"$bin/fake_speech_service" "$work/speech.sock" >"$work/speech" &
speech=$!
trap 'kill "$speech" 2>/dev/null; cleanup' EXIT
start_xvfb 1024x768
(cd "$work/issue" && exec env XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
  HOME="$work/home" SDL_AUDIODRIVER=dummy SPEECHD_ADDRESS="unix_socket:$work/speech.sock" \
  "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window"
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool key --window "$window" Return; sleep 3   # past the intro
clip() { xclip -o -selection "$1" 2>/dev/null; }

# The contents page: its lines as laid out, in both selections; the title says it.
xdotool key --window "$window" ctrl+c; sleep 1
contents=$(clip clipboard)
printf '%s\n' "$contents" | grep -q 'VELLAXO #4 - TARTALOM' || fail "Ctrl+C: not the contents page: $contents"
[ "$(clip primary)" = "$contents" ] || fail "Ctrl+C: the primary selection differs"
title=$(xdotool getwindowname "$window")
case $title in *"page copied"*) ;; *) fail "Ctrl+C: the title says nothing: $title" ;; esac

# Tab puts the focus on the first link, drawn as the hover draws it; Ctrl+Shift+C on it
# copies the whole article and follows nothing.
import -window "$window" "$work/before-tab.png" 2>/dev/null
xdotool key --window "$window" Tab; sleep 1
import -window "$window" "$work/after-tab.png" 2>/dev/null
[ "$(compare -metric AE "$work/before-tab.png" "$work/after-tab.png" null: 2>&1 | cut -d' ' -f1)" -gt 1000 ] ||
  fail "Tab lit up no link"
xdotool key --window "$window" ctrl+shift+c; sleep 1
whole=$(clip clipboard)
printf '%s\n' "$whole" | grep -q '^1\. oldal$' || fail "Ctrl+Shift+C: no page heading: $whole"
xdotool key --window "$window" ctrl+c; sleep 1
[ "$(clip clipboard)" = "$contents" ] || fail "Ctrl+Shift+C followed a link"

# Shift+Tab goes round to the last link: the Shift of it presses nothing on the focused one.
xdotool key --window "$window" shift+Tab; sleep 1
import -window "$window" "$work/after-shift-tab.png" 2>/dev/null
[ "$(compare -metric AE "$work/after-tab.png" "$work/after-shift-tab.png" null: 2>&1 | cut -d' ' -f1)" -gt 1000 ] ||
  fail "Shift+Tab moved no focus"
xdotool key --window "$window" ctrl+c; sleep 1
[ "$(clip clipboard)" = "$contents" ] || fail "Shift+Tab followed a link"

# Enter follows the focused link (Tab: round to the first again): the copy is that article.
xdotool key --window "$window" Tab; sleep 1
xdotool key --window "$window" Return; sleep 3
xdotool key --window "$window" ctrl+c; sleep 1
article=$(clip clipboard)
printf '%s\n' "$article" | grep -q '^How to use the reader\. The screen has three bands' || fail "Enter did not follow the focused link: $article"
# What was said: the intro's name, the contents, the first link focused after a stop, the
# last link (Shift+Tab), the article opened; each in the language of its words, the
# intro's name (no words) in the issue's.
sleep 0.5
heard() { grep -qxF "$1" "$work/speech" || fail "speech: never said '$1': $(cat "$work/speech")"; }
heard "say[hu]:BEGIN.LBM"
heard "say[en]:How to use the reader"
heard "say[hu]:Ötletek, ékezetek, űrlapok: ŐŰ"
grep -q '^say\[en\]:      VELLAXO #4 - TARTALOM|' "$work/speech" || fail "speech: the contents unsaid"
grep -q '^say\[en\]:How to use the reader\. The screen' "$work/speech" || fail "speech: the article unsaid"
grep -B1 -xF "say[en]:How to use the reader" "$work/speech" | head -1 | grep -qx stop ||
  fail "speech: the key did not stop what was said first"
echo "reading aids end to end: ok"
