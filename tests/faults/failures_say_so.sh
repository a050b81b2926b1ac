#!/usr/bin/env bash
# The real reader on damaged copies of the demo issue: each fatal ending keeps the issue's own
# message on standard output byte for byte, adds one line on standard error naming the
# container and what is wrong, and ends with status 1. No window is shown (SDL's dummy video);
# the start-up meets each damage before any input is needed.
#   failures_say_so.sh BIN_DIR ISSUE_DIR
set -u
bin=$1
issue=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out"; echo; echo "--- stderr"; cat "$work/err"; exit 1; }
demo=$issue/Vx#4.exe
size=$(stat -c %s "$demo")
# The file offset of a byte string in the demo container (its first occurrence).
offset_of() { grep -obUaF "$1" "$demo" | head -1 | cut -d: -f1; }
# Writes the 16-bit big-endian VALUE at OFFSET of FILE.
put_be16() { printf "\\x$(printf %02x $(($3 >> 8)))\\x$(printf %02x $(($3 & 255)))" |
  dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# name | how the copy is made | the issue's message | what the line on standard error says
check() {
  local name=$1 make=$2 message=$3 says=$4
  rm -rf "$work/issue" && mkdir "$work/issue"
  eval "$make"
  printf '\x00\x00\xdc' >"$work/issue/Vx.Cfg"   # scheme 0, no music, speed 220
  (cd "$work/issue" && exec env XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
     SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 "$bin/vellaxo" \
     >"$work/out" 2>"$work/err" </dev/null)
  local status=$?
  [ "$status" = 1 ] || fail "$name: status $status"
  [ "$(cat "$work/out")" = "$message" ] && [ "$(wc -c <"$work/out")" = "${#message}" ] ||
    fail "$name: the issue's message is not \"$message\" byte for byte"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: not one line on standard error"
  grep -q "^vellaxo: $work/issue/Vx#4.exe: " "$work/err" || fail "$name: the line does not name the container"
  grep -qF "$says" "$work/err" || fail "$name: the line does not say: $says"
}

cut_at() { head -c "$1" "$demo" >"$work/issue/Vx#4.exe"; }
check "empty" "cut_at 0" "File error." "container cut at byte 0, inside its header or directory"
check "cut at 1000" "cut_at 1000" "File error." "container cut at byte 1000: "
check "cut at 100000" "cut_at 100000" "File error." "container cut at byte 100000: "
check "cut in the intro picture" "cut_at $(($(offset_of BODY) + 100))" "File error." \
  "picture BEGIN.LBM ends inside its BODY"
check "a missing member" \
  "cp '$demo' '$work/issue/'; printf X | dd of='$work/issue/Vx#4.exe' bs=1 seek=$(($(offset_of VX.PIC) + 5)) conv=notrunc status=none" \
  "File error." "missing member VX.PIC"
bmhd=$(offset_of BMHD)
check "a picture of a size no mode has" \
  "cp '$demo' '$work/issue/'; put_be16 '$work/issue/Vx#4.exe' $((bmhd + 8)) 257" \
  "Unknown LBM format." "picture BEGIN.LBM of a size no mode has: 257 x "
[ "$size" -gt 200000 ] || fail "the demo issue is smaller than the cuts assume"
echo "failures say so: ok"
