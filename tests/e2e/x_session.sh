# Shared by the real-window end-to-end tests; sourced, not run. Checks the tools, makes the
# scratch folder `work` (kept with KEEP=1), ends the reader ($reader, when set) and the X
# server on exit, and gives `fail`, `start_xvfb`, `shot`, `shot_settled`, `differ` and the
# contents' link lines (`contents_link`, `line_x`, `line_y`).
for tool in Xvfb xdotool import compare convert; do
  command -v $tool >/dev/null || { echo "missing $tool (scripts/install-deps installs it)"; exit 1; }
done

# Under the sanitizers, leaks are not checked here: the system libraries behind a real window
# (X, GL, the session bus) leave allocations the reader cannot free, whose stacks cannot be
# told apart cheaply. The reader's own leaks are checked by the headless whole-run tests
# (tests/shell, tests/monkey, tests/faults), which run the same code without a window.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
cleanup() {
  if [ -n "${reader:-}" ]; then
    kill "$reader" 2>/dev/null
    for _ in $(seq 30); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$reader" 2>/dev/null
  fi
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"; [ -n "${KEEP:-}" ] && echo "kept $work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out" 2>/dev/null; echo "--- stderr"; cat "$work/err" 2>/dev/null; exit 1; }

# An X server of WIDTHxHEIGHT for this test; sets xvfb and DISPLAY. Xvfb picks a free
# display itself and writes its number (other tests and other work on the machine run X
# servers too). -noreset: by default the server resets when its last client leaves, and a
# client that connects during that reset (the window manager after the probe below, the
# reader after the one before it) is dropped before it is answered.
start_xvfb() {
  local displayfd number
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  read -r -t 20 -u "$displayfd" number || fail "Xvfb did not start"
  exec {displayfd}>&-
  export DISPLAY=":$number"
  local _
  for _ in $(seq 100); do xdotool getmouselocation >/dev/null 2>&1 && return; sleep 0.1; done
  fail "the X server on $DISPLAY answers no client"
}

# A screenshot of the whole screen as $work/NAME.png.
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "screenshot $1"; }
# The number of pixels that differ between the shots $1 and $2.
differ() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1; }
# Shot $1 once the screen has settled (two shots half a second apart are the same), for up
# to 15 s: a slow machine (a sanitizer build under load) may still be fading or wiping.
shot_settled() {
  shot "$1"
  for _ in $(seq 30); do
    sleep 0.5
    mv "$work/$1.png" "$work/$1-before.png"; shot "$1"
    [ "$(differ "$1-before" "$1")" = 0 ] && return
  done
}

# The first link line (0-43) of CONTAINER's contents that leads to KIND: `article` (any link
# but a program's or a picture's) or `program`, read from the layout the reader itself uses
# (`vxtool page`); nothing when there is none. $bin is the folder of vxtool.
#   contents_link CONTAINER article|program
contents_link() {
  local links kv k off c
  links=$("$bin/vxtool" page "$1" TARTALOM.TXT --width 38 --page 0 | sed -n 's/^links//p')
  "$bin/vxtool" extract "$1" TARTALOM.TXT -o "$work/contents.bin" >/dev/null
  for kv in $links; do
    k=${kv%%:*}; off=${kv##*:}
    c=$(od -An -tu1 -j "$off" -N 1 "$work/contents.bin" | tr -d ' ')
    if { [ "$2" = program ] && [ "$c" = 5 ]; } ||
       { [ "$2" = article ] && [ "$c" != 5 ] && [ "$c" != 8 ]; }; then
      echo "$k"; return
    fi
  done
}
# Where link line $1 stands on the reader screen: its column's x, its middle's y.
line_x() { if [ "$1" -lt 22 ]; then echo 100; else echo 420; fi; }
line_y() { echo $(( 48 + ($1 % 22) * 16 + 8 )); }
