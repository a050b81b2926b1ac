#!/usr/bin/env bash
# The installed desktop entry and file type as a file manager uses them: installed into a
# prefix, the MIME database and the entry's cache made by update-mime-database and
# update-desktop-database, GIO types the container (under its name in any case, and renamed)
# as the issue type the entry claims and names the reader its handler; an unrelated .exe
# stays a DOS program the reader does not claim; the entry claims no folder; `gio open` on a container
# starts the reader in a real (virtual X) window on the issue of the container's folder (its
# Vx.Cfg made there), with the first-run questions in the window.
#   desktop_entry_e2e.sh BUILD_DIR
set -u
build=$1
. "$(dirname "$0")/x_session.sh"
for tool in gio update-desktop-database update-mime-database; do
  command -v $tool >/dev/null || fail "missing $tool (scripts/install-deps installs it)"
done

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "install: $(cat "$work/install.log")"
update-mime-database "$prefix/share/mime" || fail "update-mime-database"
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database"
# Only the installed programs and entries count, and nothing of the user's.
export PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" \
  XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
  SDL_AUDIODRIVER=dummy

mkdir -p "$work/issue" "$work/folder" "$work/other"
cp "$build/issue/Vx#4.exe" "$work/issue/"
issue_type=application/x-vellaxo-issue
[ "$(grep '^MimeType=' "$prefix/share/applications/vellaxo.desktop")" = "MimeType=$issue_type;" ] ||
  fail "the entry claims more than the issue type"
content_type() { gio info -a standard::content-type "$1" | sed -n 's/.*content-type: //p'; }
default_handler() { gio mime "$1" | sed -n 's/^Default application for .*: //p'; }
# The container by name in any case of its letters, and by its bytes under another name.
cp "$build/issue/Vx#4.exe" "$work/other/VX#4.EXE"
cp "$build/issue/Vx#4.exe" "$work/other/issue-copy"
for f in "$work/issue/Vx#4.exe" "$work/other/VX#4.EXE" "$work/other/issue-copy"; do
  [ "$(content_type "$f")" = "$issue_type" ] || fail "$f is $(content_type "$f"), not $issue_type"
done
[ "$(default_handler "$issue_type")" = vellaxo.desktop ] ||
  fail "the reader is not the handler of $issue_type: $(gio mime "$issue_type")"
# Any other DOS or Windows program: typed as such, and the reader is not among its handlers.
printf 'MZ\x90\x00\x03\x00\x00\x00' >"$work/other/setup.exe"
exe_type=$(content_type "$work/other/setup.exe")
[ "$exe_type" = application/x-ms-dos-executable ] || fail "setup.exe is $exe_type"
for t in "$exe_type" application/x-dosexec; do
  gio mime "$t" | grep -q vellaxo && fail "the reader claims $t: $(gio mime "$t")"
done
gio mime inode/directory | grep -q vellaxo && fail "the entry claims folders"
gio open "$work/folder" </dev/null >/dev/null 2>&1 && fail "gio open on a folder found a handler"

start_xvfb 1024x768
(cd "$work/folder" && gio open "$work/issue/Vx#4.exe" </dev/null >"$work/out" 2>"$work/err") ||
  fail "gio open on the container"
window=$(timeout 20 xdotool search --sync --name 'Vellaxo' | head -1)
[ -n "$window" ] || fail "no window after gio open"
reader=$(xdotool getwindowpid "$window")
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
