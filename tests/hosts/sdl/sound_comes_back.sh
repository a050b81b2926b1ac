#!/usr/bin/env bash
# The music comes back after the sound server restarts: a private PulseAudio (a null sink on a
# socket of its own) is ended while the reader plays (through its own libpulse output, unsigned
# 8-bit mono as the machine makes it) and started again a second later; the
# reader plays into it again and says so once. Ended for longer than the reader looks for a
# device, it says once that the music stays silent.
#   sound_comes_back.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
for tool in pulseaudio pactl; do
  command -v $tool >/dev/null || { echo "missing $tool (scripts/install-deps installs it)"; exit 1; }
done
work=$(mktemp -d)
server=""
reader=""
cleanup() {
  [ -n "$reader" ] && kill "$reader" 2>/dev/null && wait "$reader" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- stderr"; cat "$work/err"; exit 1; }

mkdir -p "$work/pulse" "$work/issue"
# The server and its clients (pactl, the reader) keep their cookie and state in the scratch
# folder, never in the user's home.
export PULSE_SERVER=unix:$work/pulse/native PULSE_RUNTIME_PATH=$work/pulse HOME=$work/pulse
start_server() {
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=vx_null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    >>"$work/pulse.log" 2>&1 &
  server=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return; sleep 0.1; done
  fail "the sound server did not start: $(cat "$work/pulse.log")"
}
stop_server() { kill "$server"; wait "$server" 2>/dev/null; server=""; }
# Waits up to $1 seconds until the reader plays into the sink (a stream of its own).
playing() {
  for _ in $(seq $(($1 * 10))); do
    [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
said() { grep -c "$1" "$work/err"; }

cp "$issue/Vx#4.exe" "$work/issue/"
printf '\x00\x01\xdc' >"$work/issue/Vx.Cfg"   # the converter on LPT1, speed 220
start_server
(cd "$work/issue" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=pulseaudio \
   XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
   exec "$bin/vellaxo" >"$work/out" 2>"$work/err" </dev/null) &
reader=$!
playing 20 || fail "the music did not start"
# The reader's own libpulse output plays, not SDL's driver: its stream, the machine's bytes.
inputs=$(pactl list sink-inputs)
grep -q 'application.name = "Vellaxo"' <<<"$inputs" || fail "not the reader's own stream: $inputs"
grep -q ': u8 1ch ' <<<"$inputs" || fail "not unsigned 8-bit mono: $inputs"

stop_server
sleep 1
start_server
playing 10 || fail "the music did not come back after the server restarted"
for _ in $(seq 20); do [ "$(said 'playing on the default one')" = 1 ] && break; sleep 0.1; done
[ "$(said 'playing on the default one')" = 1 ] || fail "not said once that the music came back"

stop_server
for _ in $(seq 100); do [ "$(said 'none came back')" = 1 ] && break; sleep 0.1; done
[ "$(said 'none came back')" = 1 ] || fail "not said that no device came back"
[ "$(said 'went away')" = 2 ] || fail "said more than once per loss"
echo "sound comes back: ok"
