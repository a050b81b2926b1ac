#!/usr/bin/env bash
# Signals during the first-run dialog, with the reader in a real terminal (tmux, under an
# interactive /bin/sh, which does not repair the terminal itself): each ending leaves no
# Vx.Cfg and the terminal as it was (canonical mode and echo on); SIGKILL leaves no file
# either. Ctrl+Z stops the reader with the terminal restored, and continued, it takes the
# second answer and writes three valid bytes. Beside each question the reader says on
# standard error which digits answer it. The goodbye message ends its line on a
# terminal, so that the shell's prompt does not run on behind it.
#   setup_signals.sh BIN_DIR ISSUE_DIR
set -u
bin=$(cd "$1" && pwd)
issue=$(cd "$2" && pwd)
command -v tmux >/dev/null || { echo "missing tmux (scripts/install-deps installs it)"; exit 1; }
work=$(mktemp -d)
sock=""
t() { tmux -S "$sock" "$@"; }
cleanup() {
  for s in "$work"/*.sock; do [ -S "$s" ] && tmux -S "$s" kill-server 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL ($1): $2"; echo "--- pane"; t capture-pane -p -t vx 2>/dev/null | grep -v "^$"; failures=$((failures + 1)); }

wait_for() {  # the pane shows this text (up to 15 s)
  for _ in $(seq 150); do
    t capture-pane -p -t vx | grep -q -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
sane_terminal() {  # the saved `stty -a` has canonical mode and echo on
  grep -Eq '(^| )icanon( |$)' "$1" && grep -Eq '(^| )echo( |$)' "$1"
}
# A shell in a fresh terminal (a tmux server of its own), the reader started in $dir; waits
# for the dialog unless told what else to wait for.
start() {
  [ -n "$sock" ] && t kill-server 2>/dev/null
  sock=$dir.sock
  t -f /dev/null new-session -d -s vx -x 120 -y 50 "cd '$dir' && exec sh" || return 1
  t send-keys -t vx "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='$dir.config' XDG_STATE_HOME='$dir.state' '$bin/vellaxo'; stty -a >stty.txt; echo END-OF-RUN" Enter
  wait_for "${1-A helyes}"
}
reader_pid() { pgrep -P "$(t display -p -t vx '#{pane_pid}')" -x vellaxo; }

# Name, how the signal is sent, and whether the first answer is given first.
cases="TERM-at-first TERM 0
TERM-at-second TERM 1
HUP HUP 1
QUIT QUIT 0
PIPE PIPE 1
INT INT 1
CtrlC C-c 1
KILL KILL 1"
while read -r name how answer; do
  dir=$work/$name
  mkdir -p "$dir"
  cp "$issue/Vx#4.exe" "$dir/"
  start || { fail "$name" "the dialog did not appear"; continue; }
  if [ "$answer" = 1 ]; then
    t send-keys -t vx 1
    wait_for "Sebess" || { fail "$name" "the second question did not appear"; continue; }
  fi
  case $how in
    C-c) t send-keys -t vx C-c ;;
    *) kill -s "$how" "$(reader_pid)" ;;
  esac
  if [ "$how" = KILL ]; then
    sleep 0.5
  else
    wait_for END-OF-RUN || { fail "$name" "the reader did not end"; continue; }
    sane_terminal "$dir/stty.txt" || fail "$name" "terminal left changed: $(cat "$dir/stty.txt")"
  fi
  leftovers=$(ls -A "$dir" | grep -v '^stty.txt$' | grep -v '^Vx#4.exe$')
  [ -z "$leftovers" ] || fail "$name" "left behind: $leftovers"
done <<<"$cases"

# Ctrl+Z between the answers: stopped with the terminal restored, continued with `fg`.
dir=$work/CtrlZ
mkdir -p "$dir"
cp "$issue/Vx#4.exe" "$dir/"
if start; then
  t send-keys -t vx 1
  wait_for "Sebess" || fail CtrlZ "the second question did not appear"
  # Beside each question, on standard error, the reader's line of its digits (in English:
  # the locale here is not Hungarian).
  for line in "Music: type 0 for none" "Speed: type 0 (XT, slowest) to 8"; do
    t capture-pane -p -t vx | grep -q "^$line" || fail CtrlZ "no line '$line' beside the question"
  done
  pid=$(reader_pid)
  tty=$(t display -p -t vx '#{pane_tty}')
  t send-keys -t vx C-z
  # The shell has the terminal again once it reports the job stopped.
  wait_for "Stopped" || fail CtrlZ "the reader did not stop"
  t send-keys -t vx "stty -a >stopped.txt" Enter
  for _ in $(seq 50); do [ -s "$dir/stopped.txt" ] && break; sleep 0.1; done
  sane_terminal "$dir/stopped.txt" || fail CtrlZ "terminal not restored while stopped"
  [ -e "$dir/Vx.Cfg" ] && fail CtrlZ "Vx.Cfg exists before the second answer"
  t send-keys -t vx fg Enter
  # Continued, the reader takes its keys one at a time again (no canonical mode): only then
  # is the answer typed, so that it is not held in a line the reader never reads.
  for _ in $(seq 150); do
    [ "$(ps -o stat= -p "$pid" | cut -c1)" != T ] &&
      stty -a -F "$tty" 2>/dev/null | grep -Eq '(^| )-icanon( |$)' && break
    sleep 0.1
  done
  t send-keys -t vx 8
  for _ in $(seq 100); do [ -s "$dir/Vx.Cfg" ] && break; sleep 0.1; done
  # The reader goes on to the intro; SIGTERM ends it with the goodbye. The shell does not
  # go on with the rest of a command line whose job was stopped.
  kill -s TERM "$pid"
  wait_for "at least 7.0" || fail CtrlZ "the reader did not go on after fg"
  sleep 0.5
  t send-keys -t vx "stty -a >stty.txt" Enter
  for _ in $(seq 50); do [ -s "$dir/stty.txt" ] && break; sleep 0.1; done
  [ "$(od -An -tu1 "$dir/Vx.Cfg" 2>/dev/null | tr -s ' ')" = " 0 1 220" ] ||
    fail CtrlZ "Vx.Cfg is not 0 1 220: $(od -An -tu1 "$dir/Vx.Cfg" 2>/dev/null)"
  sane_terminal "$dir/stty.txt" || fail CtrlZ "terminal left changed"
else
  fail CtrlZ "the dialog did not appear"
fi

# The goodbye (the quit of SIGTERM) ends its line: the next output starts a line of its own.
dir=$work/goodbye
mkdir -p "$dir"
cp "$issue/Vx#4.exe" "$dir/"
printf '\x00\x00\xdc' >"$dir/Vx.Cfg"
if start ""; then
  for _ in $(seq 100); do [ -n "$(reader_pid)" ] && break; sleep 0.1; done
  sleep 1
  kill -s TERM "$(reader_pid)"
  wait_for "at least 7.0" || fail goodbye "no goodbye"
  for _ in $(seq 50); do t capture-pane -p -t vx | grep -qx END-OF-RUN && break; sleep 0.1; done
  t capture-pane -p -t vx | grep -qx END-OF-RUN || fail goodbye "the goodbye left its line open"
else
  fail goodbye "the reader did not start"
fi

[ "$failures" = 0 ] || exit 1
echo "setup signals: ok"
