#!/usr/bin/env bash
# The packages of package_build.sh installed into a fresh root (dpkg-deb -x): their
# dependencies are what dpkg-shlibdeps computes from the binaries and are met on this
# machine, every file is where it belongs, the installed reader starts and reads the demo
# issue at /usr/share/vellaxo/demo with SDL's dummy drivers, and HELLO and vxtool work.
#   package_install.sh BUILD_DIR PACKAGE_DIR
set -u
build=$1
packages=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

reader_deb=$(echo "$packages"/vellaxo_*.deb)
demo_deb=$(echo "$packages"/vellaxo-demo_*.deb)
root=$work/root
for deb in "$reader_deb" "$demo_deb"; do
  dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $deb"
done

# Depends is exactly what dpkg-shlibdeps computes from the installed binaries, and each
# dependency (or one of its alternatives) is installed here in a version that satisfies it.
met() {
  local alternative name have
  IFS='|' read -ra alternatives <<<"$1"
  for alternative in "${alternatives[@]}"; do
    read -r name _ <<<"$alternative"
    have=$(dpkg-query -W -f '${Version}' "$name" 2>/dev/null) || continue
    if [[ $alternative =~ \(([<>=]+)\ *([^\)]+)\) ]]; then
      dpkg --compare-versions "$have" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" || continue
    fi
    return 0
  done
  return 1
}
check_depends() {  # DEB BINARY...
  local deb=$1 declared computed dep
  shift
  declared=$(dpkg-deb -f "$deb" Depends)
  computed=$(mkdir -p "$work/shlibdeps/debian" && cd "$work/shlibdeps" && touch debian/control &&
             dpkg-shlibdeps -O "$@" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  [ -n "$computed" ] || fail "dpkg-shlibdeps computed nothing for $*"
  [ "$declared" = "$computed" ] || fail "$(basename "$deb"): Depends '$declared', dpkg-shlibdeps: '$computed'"
  IFS=',' read -ra deps <<<"$declared"
  for dep in "${deps[@]}"; do
    met "$dep" || fail "$(basename "$deb"): dependency not met here: $dep"
  done
  for binary in "$@"; do
    ! ldd "$binary" | grep -q 'not found' || fail "$binary: $(ldd "$binary" | grep 'not found')"
  done
}
check_depends "$reader_deb" "$root/usr/bin/vellaxo" "$root/usr/bin/vxtool" \
  "$root/usr/libexec/vellaxo/vxtool-lbm" "$root/usr/libexec/vellaxo/vxtool-export" \
  "$root/usr/libexec/vellaxo/vxtool-import" "$root/usr/libexec/vellaxo/vxtool-font"
check_depends "$demo_deb" "$root/usr/lib/vellaxo/demo/HELLO"
dpkg-deb -f "$reader_deb" Depends | grep -q 'libsdl2' || fail "vellaxo does not depend on SDL2"

for f in bin/vellaxo bin/vxtool share/man/man1/vellaxo.1.gz share/man/man1/vxtool.1.gz \
         share/applications/vellaxo.desktop share/icons/hicolor/scalable/apps/vellaxo.svg \
         share/icons/hicolor/48x48/apps/vellaxo.png share/doc/vellaxo/copyright \
         share/doc/vellaxo/changelog.gz share/doc/vellaxo-demo/copyright \
         share/doc/vellaxo-demo/changelog.gz "share/vellaxo/demo/Vx#4.exe" share/vellaxo/demo/HELLO; do
  [ -s "$root/usr/$f" ] || fail "not installed: /usr/$f"
done
ls "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null 2>&1 || fail "no AppStream metadata"
grep -q 'Dmitry Bolkhovityanov' "$root/usr/share/doc/vellaxo-demo/copyright" ||
  fail "the demo's copyright lacks its fonts' notice"
if [ -s "$build/web/index.html" ]; then
  for f in index.html host.js vellaxo.js vellaxo.wasm; do
    cmp -s "$build/web/$f" "$root/usr/share/vellaxo/web/$f" || fail "web reader: $f not packaged"
  done
fi
appstreamcli validate-tree --no-net "$root" >"$work/appstream" 2>&1 ||
  { cat "$work/appstream"; fail "appstreamcli validate-tree"; }

# The installed programs.
version=$(dpkg-deb -f "$reader_deb" Version)
[ "$("$root/usr/bin/vellaxo" --version)" = "vellaxo $version" ] || fail "vellaxo --version"
"$root/usr/bin/vxtool" check "$root/usr/share/vellaxo/demo/Vx#4.exe" >"$work/check" ||
  { cat "$work/check"; fail "vxtool check of the installed demo issue"; }
# vxtool's lbm verb runs the packaged vxtool-lbm.
"$root/usr/bin/vxtool" lbm "$root/usr/share/icons/hicolor/48x48/apps/vellaxo.png" \
  -o "$work/icon.lbm" >/dev/null && [ -s "$work/icon.lbm" ] || fail "the installed vxtool lbm"
mkdir "$work/run"
(cd "$work/run" && "$root/usr/share/vellaxo/demo/HELLO") | grep -q '^Hello from Vellaxo' ||
  fail "the installed HELLO"

# The reader on the installed demo issue, as a user starts it: the first-run answers from
# a file (music on the converter, speed class 8), SDL's dummy video and audio, until the
# intro picture's first frame; SIGTERM then ends it as the quit button does. The issue's
# folder is read-only for a user (not for root), so Vx.Cfg goes to XDG_STATE_HOME.
[ "$(id -u)" = 0 ] || chmod -R a-w "$root"
printf 18 >"$work/answers"
(cd "$work/run" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
   XDG_STATE_HOME="$work/home/state" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   VX_TRACE_FIRST_FRAME=1 exec "$root/usr/bin/vellaxo" "$root/usr/share/vellaxo/demo" \
   <"$work/answers" >"$work/out" 2>"$work/err") &
reader=$!
for _ in $(seq 600); do
  grep -q 'first frame' "$work/err" && break
  kill -0 "$reader" 2>/dev/null || break
  sleep 0.05
done
grep -q 'first frame' "$work/err" || { kill "$reader" 2>/dev/null; cat "$work/err"; fail "no first frame"; }
kill -TERM "$reader"
wait "$reader"
status=$?
[ "$status" = 0 ] || { cat "$work/err"; fail "the reader ended with status $status"; }
grep -q 'Have a nice DOS' "$work/out" || fail "no goodbye message"
if [ "$(id -u)" != 0 ]; then
  ls "$work/home/state/vellaxo/"*.cfg >/dev/null 2>&1 || fail "Vx.Cfg not kept in XDG_STATE_HOME"
fi
echo "package install: ok"
