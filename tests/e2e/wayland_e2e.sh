#!/usr/bin/env bash
# The reader on Wayland, as a Wayland desktop's user meets it: a headless wlroots compositor
# (sway with its headless back end, no input devices, software rendering), the reader with no
# X display at all, keys typed by a virtual keyboard (wtype) and the output's screenshots
# (grim) compared. The first-run dialog takes its two digits in the window; Enter goes on
# from the intro; F1 shows the keys over the page and Esc takes them away; Tab puts the
# keyboard's focus on a link; Z shows the magnifier and hides it again; F11 makes the window
# fullscreen, which the settings keep.
# The compositor refuses to run as root: as root (CI), the compositor, the reader and the
# tools run as the unprivileged user nobody, in a scratch folder of its own with its own
# XDG_RUNTIME_DIR. Skipped (status 77) when sway, wtype or grim is missing.
#   wayland_e2e.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
for tool in sway wtype grim compare convert; do
  command -v $tool >/dev/null || { echo "SKIP: missing $tool (scripts/install-deps installs it)"; exit 77; }
done

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"  # as x_session.sh says
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  [ -n "${keyboard:-}" ] && kill "$keyboard" 2>/dev/null
  [ -n "${reader:-}" ] && kill "$reader" 2>/dev/null
  [ -n "${compositor:-}" ] && kill "$compositor" 2>/dev/null
  wait 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"; [ -n "${KEEP:-}" ] && echo "kept $work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in out err sway.log; do echo "--- $f"; tail -30 "$work/$f" 2>/dev/null; done
  exit 1
}

# Everything the session runs goes through `as_user`: as nobody when this test runs as root.
as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: running as root without setpriv"; exit 77; }
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
mkdir -p "$work/run" "$work/issue" "$work/shots"
chmod 700 "$work/run"
cp "$issue/Vx#4.exe" "$work/issue/"
cp "$bin/vellaxo" "$work/vellaxo"  # readable wherever the build folder is not
printf 'output HEADLESS-1 resolution 1024x768\ndefault_border none\nseat * hide_cursor 100\n' \
  >"$work/sway.conf"
[ "$(id -u)" = 0 ] && chown -R 65534:65534 "$work"
session=(env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)

"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do
  [ -S "$work/run/wayland-1" ] && break
  kill -0 "$compositor" 2>/dev/null || fail "the compositor did not start"
  sleep 0.1
done
[ -S "$work/run/wayland-1" ] || fail "the compositor made no socket"
wl=("${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1)

# NAME.png of the whole output.
grab() { "${wl[@]}" grim "$work/shots/$1.png" || fail "screenshot $1"; }
differ() { compare -metric AE "$work/shots/$1.png" "$work/shots/$2.png" null: 2>&1 | cut -d' ' -f1; }
# Sleeps until SECONDS after the keyboard started.
at() { sleep "$(awk -v t0="$keys_start" -v s="$1" -v now="$(date +%s.%N)" 'BEGIN { d = t0 + s - now; print (d > 0 ? d : 0) }')"; }

grab desktop
# No X display: SDL finds the compositor by itself, as on a Wayland desktop.
(cd "$work/issue" && exec "${wl[@]}" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
   SDL_AUDIODRIVER=dummy "$work/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!
for _ in $(seq 100); do
  sleep 0.2
  grab dialog
  [ "$(differ desktop dialog)" -gt 1000 ] && break
  kill -0 "$reader" 2>/dev/null || fail "the reader ended before its window showed"
done
[ "$(differ desktop dialog)" -gt 1000 ] || fail "no window on the output"
sleep 1

# One virtual keyboard types every key, at set times, and the output is looked at between
# them: a keyboard made anew for each key is not always taken by SDL's Wayland back end,
# where a user's one keyboard always is. The dialog: a 0 for no music, an 8 for the fastest
# class; Enter past the intro; F1, Esc; Tab; Z twice; F11.
keys_start=$(date +%s.%N)
"${wl[@]}" wtype -s 500 0 -s 500 8 -s 5000 -k Return -s 4000 -k F1 -s 3000 -k Escape \
  -s 3500 -k Tab -s 3500 z -s 3500 z -s 3500 -k F11 -s 1000 &
keyboard=$!
at 5.0; grab intro
[ "$(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null | tr -s ' ')" = " 0 0 220" ] ||
  fail "the digits typed were not the answers: $(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null)"
# Then at each time: the shot taken, the shot it is held against, more (gt) or fewer (lt)
# pixels differing than N, and what failed otherwise.
checks=(
  "9.0 contents intro gt 20000 Enter did not go on from the intro"
  "12.0 keys contents gt 20000 F1 showed no keys"
  "15.5 after_keys contents lt 2000 Esc did not give the page back as it was"
  "19.0 focus contents gt 50 Tab put the focus on no link"
  "22.5 magnifier focus gt 20000 Z showed no magnifier"
  "26.0 no_magnifier focus lt 2000 Z again did not hide the magnifier"
)
for check in "${checks[@]}"; do
  read -r time name against op pixels why <<<"$check"
  at "$time"; grab "$name"
  [ "$(differ "$against" "$name")" -"$op" "$pixels" ] || fail "$why ($(differ "$against" "$name") pixels differ)"
done
wait "$keyboard" || fail "the virtual keyboard failed"
kill "$reader"; wait "$reader"; reader=""
settings=$work/config/vellaxo/vellaxo.conf
grep -q '^fullscreen = true\( \|$\)' "$settings" || fail "F11 did not make the window fullscreen: $(cat "$settings")"
echo "wayland end to end: ok"
