#!/usr/bin/env bash
# The installed desktop entry as a file manager uses it: installed into a prefix, its MIME
# cache made by update-desktop-database, GIO types the container as one of the entry's MIME
# types and names the reader its handler, claims no folder, and `gio open` on a container
# starts the reader in a real (virtual X) window, in the container's folder, with the
# first-run questions in the window.
#   desktop_entry_e2e.sh BUILD_DIR
set -u
build=$1
. "$(dirname "$0")/x_session.sh"
for tool in gio update-desktop-database; do
  command -v $tool >/dev/null || fail "missing $tool (scripts/install-deps installs it)"
done

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database"
# Only the installed programs and entries count, and nothing of the user's.
export PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
  SDL_AUDIODRIVER=dummy

mkdir -p "$work/issue" "$work/folder"
cp "$build/issue/Vx#4.exe" "$work/issue/"
type=$(gio info -a standard::content-type "$work/issue/Vx#4.exe" | sed -n 's/.*content-type: //p')
grep -q "^MimeType=.*$type;" "$prefix/share/applications/vellaxo.desktop" ||
  fail "the container is $type, which the entry does not declare"
for t in application/x-ms-dos-executable application/x-dosexec; do
  gio mime "$t" | grep -q "^Default application for .*: vellaxo.desktop" ||
    fail "not the handler of $t: $(gio mime "$t")"
done
gio mime inode/directory | grep -q vellaxo && fail "the entry claims folders"
gio open "$work/folder" </dev/null >/dev/null 2>&1 && fail "gio open on a folder found a handler"

start_xvfb 1024x768
(cd "$work/folder" && gio open "$work/issue/Vx#4.exe" </dev/null >"$work/out" 2>"$work/err") ||
  fail "gio open on the container"
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window after gio open"
reader=$(xdotool getwindowpid "$window")
[ "$(readlink "/proc/$reader/cwd")" = "$work/issue" ] || fail "the reader runs in $(readlink "/proc/$reader/cwd")"
sleep 1.5
xdotool key --window "$window" 0; sleep 0.5
xdotool key --window "$window" 8
for _ in $(seq 50); do [ -s "$work/issue/Vx.Cfg" ] && break; sleep 0.1; done
[ "$(od -An -tu1 "$work/issue/Vx.Cfg" | tr -s ' ')" = " 0 0 220" ] ||
  fail "the questions were not answered in the window: $(od -An -tu1 "$work/issue/Vx.Cfg" 2>/dev/null)"
kill "$reader"
for _ in $(seq 100); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
kill -0 "$reader" 2>/dev/null && fail "the reader did not end on SIGTERM"
reader=""
echo "desktop entry end to end: ok"
