# Shared by the bench scripts that drive the reader as a process in a real window; sourced,
# not run. The caller sets `work` (an empty scratch folder), `bin` (the reader), `watch`
# (bench's x_watch) and `bench_name` (for messages), and has an array `pids` of processes to
# end on exit.

# The reader's own settings and state stay in the scratch folder, never the user's; a caller
# may still give a run folders of its own.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state

log() { echo "$bench_name: $*" >&2; }
load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# The median and range of numbers on standard input: "MEDIAN LOW HIGH".
median_range() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "NA NA NA"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f\n", m, v[1], v[NR] }'
}

# The same for ratios, to three places: "MEDIAN LOW HIGH".
median_range_x() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "NA NA NA"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

# "; WARNING: ..." when the range LOW-HIGH is wider than 25 % of MEDIAN, as bench/rounds.h
# flags it; nothing otherwise.
range_warning() {
  awk -v m="$1" -v lo="$2" -v hi="$3" 'BEGIN {
    if (m != "NA" && m > 0 && (hi - lo) / m > 0.25)
      printf "; WARNING: range %.0f %% of the median (> 25 %%)", 100 * (hi - lo) / m }'
}

# The demo issue of BUILD_DIR in $work/issue with its configuration: scheme 0, music
# device 1 (the converter), speed SPEED (default 220).
prepare_issue() {
  mkdir "$work/issue"
  cp -r "$1/issue/." "$work/issue/"
  printf '\x00\x01\x'"$(printf %02x "${2:-220}")" >"$work/issue/Vx.Cfg"
}

# One X display (WIDTHxHEIGHT) for every run; Xvfb picks a free number and tells it on a
# pipe. Sets DISPLAY. -noreset: a reader started while the server resets after the last
# run's reader left would be dropped before it is answered.
start_xvfb() {
  local display_fd display_number
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 "$1x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 20 -u "$display_fd" display_number || {
    log "Xvfb did not start"
    cat "$work/xvfb.log" >&2
    exit 1
  }
  exec {display_fd}<&-
  export DISPLAY=":$display_number"
}

# Starts the reader in the issue folder with VX_AUDIO_STATS=1 and the caller's environment;
# sets reader_pid, reader_err and window.
start_reader() {
  local tag=$1
  reader_err=$work/$tag.err
  (
    cd "$work/issue"
    exec env VX_AUDIO_STATS=1 SDL_DISKAUDIOFILE="$work/$tag.raw" \
      "$bin" </dev/null >"$work/$tag.out" 2>"$reader_err"
  ) &
  reader_pid=$!
  pids+=("$reader_pid")
  window=$(timeout 20 xdotool search --sync --onlyvisible --name 'Vellaxo #4' | head -n 1)
  [ -n "$window" ] || {
    log "no window"
    cat "$reader_err" >&2
    exit 1
  }
}

# A click of the left button at (x, y) in the window's 640 x 480 picture. The release's
# time as the X server saw it goes to $work/release.txt.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.1
  "$watch" release >"$work/release.txt" &
  local watcher=$!
  for _ in $(seq 100); do
    grep -q ready "$work/release.txt" && break
    sleep 0.02
  done
  xdotool click 1
  for _ in $(seq 100); do
    grep -q '^release' "$work/release.txt" && break
    sleep 0.02
  done
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
}

# The realtime (ns) of the last click's release, as the X server saw it.
last_release_ns() {
  sed -n 's/^release \([0-9]*\)$/\1/p' "$work/release.txt"
}

# Past the intro picture to the contents page: the music starts with it.
open_contents() {
  sleep 3  # the intro fades in
  click_at 320 240
  sleep 3  # fade out, reader screen, slide-in
}

# The music button: column 29 of the panel (x 232..287), rows 436..475.
click_music_button() {
  click_at 260 456
}

stop_reader() {
  kill -TERM "$reader_pid" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$reader_pid" 2>/dev/null || break
    sleep 0.05
  done
  wait "$reader_pid" 2>/dev/null || true
}
