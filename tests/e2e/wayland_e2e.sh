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

# One virtual keyboard types every key, STEP seconds apart, and the output is looked at
# between them: a keyboard made anew for each key is not always taken by SDL's Wayland back
# end, where a user's one keyboard always is. The dialog's two digits first (0: no music, 8:
# the fastest class), then each row: the key (wtype's arguments), the shot taken STEP * 3/4
# later, the shot it is held against, more (gt) or fewer (lt) pixels differing than N, and
# what failed otherwise ("-": nothing to compare). STEP is longer under the sanitizers
# (VX_STEP).
step=${VX_STEP:-3.5}
checks=(
  "-k:Return contents intro gt 20000 Enter did not go on from the intro"
  "-k:F1 keys contents gt 20000 F1 showed no keys"
  "-k:Escape after_keys contents lt 2000 Esc did not give the page back as it was"
  "-k:Tab focus contents gt 50 Tab put the focus on no link"
  "z magnifier focus gt 20000 Z showed no magnifier"
  "z no_magnifier focus lt 2000 Z again did not hide the magnifier"
  "-k:F11 fullscreen - - - (the settings tell, below)"
)
step_ms=$(awk -v s="$step" 'BEGIN { printf "%d", s * 1000 }')
typed=(-s 500 0 -s 500 8 -s "$((step_ms + 2000))")
for check in "${checks[@]}"; do
  read -r key _ <<<"$check"
  typed+=(${key//:/ } -s "$step_ms")
done
keys_start=$(date +%s.%N)
"${wl[@]}" wtype "${typed[@]}" &
keyboard=$!
at "$(awk -v s="$step" 'BEGIN { print 1 + s }')"; grab intro
[ "$(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null | tr -s ' ')" = " 0 0 220" ] ||
  fail "the digits typed were not the answers: $(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null)"
n=0
for check in "${checks[@]}"; do
  read -r _ name against op pixels why <<<"$check"
  at "$(awk -v s="$step" -v n="$n" 'BEGIN { print 1 + s + 2 + n * s + s * 0.75 }')"; grab "$name"
  if [ "$op" != - ] && ! [ "$(differ "$against" "$name")" -"$op" "$pixels" ]; then
    fail "$why ($(differ "$against" "$name") pixels differ)"
  fi
  n=$((n + 1))
done
wait "$keyboard" || fail "the virtual keyboard failed"
kill "$reader"; wait "$reader"; reader=""
settings=$work/config/vellaxo/vellaxo.conf
grep -q '^fullscreen = true\( \|$\)' "$settings" || fail "F11 did not make the window fullscreen: $(cat "$settings")"
echo "wayland end to end: ok"
