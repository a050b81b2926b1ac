#!/usr/bin/env bash
# `make install` into a staging folder: both programs (and vxtool's lbm helper), the manual pages, a desktop entry that
# desktop-file-validate accepts and the icon in every size, the demo issue, and the
# installed reader runs.
#   install_tree.sh BUILD_DIR
set -u
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /opt/vx >"$stage.log" 2>&1 || { cat "$stage.log"; fail "install"; }
rm -f "$stage.log"
root=$stage/opt/vx
for f in bin/vellaxo bin/vxtool share/man/man1/vellaxo.1 share/man/man1/vxtool.1 \
         share/applications/vellaxo.desktop share/mime/packages/vellaxo.xml \
         share/icons/hicolor/scalable/apps/vellaxo.svg \
         "share/vellaxo/demo/Vx#4.exe" share/vellaxo/demo/HELLO; do
  [ -s "$root/$f" ] || fail "missing $f"
done
[ -x "$root/bin/vellaxo" ] && [ -x "$root/bin/vxtool" ] || fail "programs not executable"
for size in 16 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/vellaxo.png
  [ -s "$png" ] || fail "missing ${size}px icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "${size}px icon has the wrong size"
done
desktop-file-validate "$root/share/applications/vellaxo.desktop" || fail "desktop entry"
grep -q '^Exec=vellaxo %f$' "$root/share/applications/vellaxo.desktop" || fail "desktop entry's Exec"
# The manual pages are well-formed troff with their sections.
for page in vellaxo vxtool; do
  out=$(groff -man -Tutf8 -ww -z "$root/share/man/man1/$page.1" 2>&1) || fail "$page.1: $out"
  [ -z "$out" ] || fail "$page.1: $out"
done
grep -qF 'text\-window' "$root/share/man/man1/vellaxo.1" || fail "vellaxo.1 lacks the options"
# The installed vxtool runs the installed helpers for the verbs that need libraries of their
# own: vxtool-lbm for its lbm verb (tried here), vxtool-export (export and verify-site, below).
for helper in vxtool-lbm vxtool-export vxtool-import vxtool-font; do
  [ -x "$root/libexec/vellaxo/$helper" ] || fail "missing libexec/vellaxo/$helper"
done
"$root/bin/vxtool" lbm "$root/share/icons/hicolor/16x16/apps/vellaxo.png" -o "$stage/icon.lbm" \
  >/dev/null || fail "the installed vxtool lbm does not run vxtool-lbm"
[ -s "$stage/icon.lbm" ] || fail "the installed vxtool lbm wrote nothing"
"$root/bin/vellaxo" --version | grep -q '^vellaxo [0-9]' || fail "installed vellaxo --version"
# The reader in the browser, when make web has built it, and the installed vxtool finds it.
if [ -s "$build/web/index.html" ]; then
  for f in index.html host.js vellaxo.js vellaxo.wasm vellaxo.wasm.js; do
    cmp -s "$build/web/$f" "$root/share/vellaxo/web/$f" || fail "web reader: $f not installed"
  done
  "$root/bin/vxtool" export "$build/issue" -o "$stage/site" --with-reader >/dev/null ||
    fail "the installed vxtool does not find the installed web reader"
  [ -s "$stage/site/reader.html" ] && [ -s "$stage/site/vellaxo-issue.js" ] &&
    [ -s "$stage/site/eredeti/Vx#4.exe" ] || fail "site without its reader"
  "$root/bin/vxtool" verify-site "$stage/site" >/dev/null || fail "the site is not as its manifest says"
fi
echo "install tree: ok"
