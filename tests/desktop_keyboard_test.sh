#!/bin/bash
# The program as a person uses it on a Linux desktop: an Xvfb with a real
# window manager, an xterm running the program with Debian's gnuplot, and
# the answers typed with xdotool into whatever window has the keyboard once
# the plot is up. They must reach the program, the plot window must still
# be open after it has ended, and the terminal must not have moved. Then
# the same typed before the plot is up (type-ahead), and in a terminal that
# names no window (WINDOWID unset).
#   desktop_keyboard_test.sh WINDOW_MANAGER PLOTTER PROGRAM INPUT EXPECTED WORK_DIR
# PLOTTER is x11 (the gnuplot on PATH, gnuplot-x11's) or qt: gnuplot-qt,
# installed, or unpacked from its package under NIBUNHOU_GNUPLOT_QT_ROOT
# (the two packages cannot be installed together). INPUT's lines are
# typed, each followed by Enter.
set -uo pipefail
wm=$1 plotter=$2 program=$3 input=$4 expected=$5 work=$6
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/own_child.sh"

skip() { echo "SKIPPED: $*"; exit 77; }
failed=0
fail() { echo "FAIL ($wm, $plotter): $*"; failed=1; }
for tool in Xvfb xterm xdotool xprop gnuplot "$wm"; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
rm -rf "$work"
mkdir -p "$work/home" "$work/bin"
program=$(readlink -f "$program")
if [ "$plotter" = qt ]; then
  # gnuplot-qt as the program's gnuplot, with the qt terminal.
  qt_root=${NIBUNHOU_GNUPLOT_QT_ROOT:-}
  if [ -x /usr/bin/gnuplot-qt ]; then
    qt_root=
  elif [ -z "$qt_root" ] || [ ! -x "$qt_root/usr/bin/gnuplot-qt" ]; then
    skip "needs gnuplot-qt, installed or unpacked under NIBUNHOU_GNUPLOT_QT_ROOT"
  fi
  printf '#!/bin/sh
%sGNUTERM=qt exec %s/usr/bin/gnuplot-qt "$@"
' \
    "${qt_root:+GNUPLOT_DRIVER_DIR=$qt_root/usr/lib/gnuplot }" "$qt_root" >"$work/bin/gnuplot"
  chmod +x "$work/bin/gnuplot"
  # gnuplot and its gnuplot_qt meet at a socket named after gnuplot's pid
  # in the temporary folder, which a gnuplot_qt that did not end cleanly
  # leaves behind: a later gnuplot given the same pid then finds its
  # gnuplot_qt unable to listen, waits for it and starts another, and the
  # plot comes after the program's 5 s bound. A folder of the test's own
  # holds no such leftovers.
  mkdir -m 700 "$work/runtime" "$work/tmp"
  export PATH=$work/bin:$PATH XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
fi
export HOME=$work/home
unset GNUTERM WAYLAND_DISPLAY TMUX STY

x_server= manager= session_bus=
cleanup() {
  [ -z "$manager" ] || end_own_child "$manager" 2>/dev/null
  [ -z "$x_server" ] || end_own_child "$x_server" 2>/dev/null
  # xfwm4 ends with its display, and its D-Bus session with it.
  [ -z "$session_bus" ] || wait "$session_bus" 2>/dev/null
}
trap cleanup EXIT
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
x_server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

case $wm in
metacity)
  "$wm" --replace --no-composite >"$work/wm.log" 2>&1 &
  manager=$!
  ;;
xfwm4)
  # xfwm4 needs a D-Bus session for its settings.
  command -v dbus-run-session >/dev/null || skip "xfwm4 needs dbus-run-session (dbus)"
  dbus-run-session -- xfwm4 --compositor=off >"$work/wm.log" 2>&1 &
  session_bus=$!
  ;;
*)
  "$wm" >"$work/wm.log" 2>&1 &
  manager=$!
  ;;
esac
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
  skip "$wm did not start here ($(head -c 200 "$work/wm.log"))"

plot_windows() { xdotool search --name '^Gnuplot' 2>/dev/null; }
# Closes the plot windows as a user does, with gnuplot's own q key: the
# plotter that keeps them then ends by itself.
close_plots() {
  local w
  for w in $(plot_windows); do
    timeout 5 xdotool windowactivate "$w" 2>/dev/null
    sleep 0.3
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$w" ] && timeout 5 xdotool key q 2>/dev/null
  done
  for _ in $(seq 30); do [ -z "$(plot_windows)" ] && break; sleep 0.1; done
  # A window that did not take the key is closed by the X server (its
  # client's connection ended), as a window manager's "kill" does: a
  # gnuplot_qt left running would take the next run's plot into its window.
  for w in $(plot_windows); do
    timeout 5 xdotool windowkill "$w" 2>/dev/null
  done
  for _ in $(seq 50); do [ -z "$(plot_windows)" ] && break; sleep 0.1; done
}
# keyboard_account LOG TERMINAL PLOT_SEEN_MS TYPED_MS: the keyboard's owners
# over the row, the terminal as T, a plot as P, anything else by its id.
keyboard_account() {
  local ms id who line="  the keyboard went to:"
  local plots
  plots=$(plot_windows)
  while read -r ms id; do
    who=$id
    [ "$((id))" = "$(($2))" ] 2>/dev/null && who=T
    for p in $plots; do [ "$((id))" = "$p" ] 2>/dev/null && who=P; done
    line="$line $who at $ms ms,"
  done <"$1"
  echo "$line the plot was listed at $3 ms, the answers typed from ${4:-?} ms"
}
mapfile -t answers <"$input"
type_answers() {
  local word
  for word in "${answers[@]}"; do
    xdotool type --delay 40 "$word"
    xdotool key Return
    sleep 0.2
  done
}

# run NAME WHEN START [ENV...]: WHEN is after_plot or before_plot; START
# is at_once (as a launcher starts a terminal with the program), typed (a
# second later, as from the terminal's shell, which has the keyboard), or
# late (two seconds later, so that answers typed ahead are all in before
# the plot comes up).
run() {
  local name=$1 when=$2 start=$3
  shift 3
  local dir=$work/$name delay=0
  [ "$start" = typed ] && delay=1
  [ "$start" = late ] && delay=2
  mkdir -p "$dir"
  local earlier
  earlier=$(plot_windows)  # a plot an earlier run could not close
  # Who has the keyboard, and when (ms from here), for the failure's account.
  local row_start spy
  row_start=$(date +%s%N)
  (xprop -root -spy _NET_ACTIVE_WINDOW 2>/dev/null | while read -r line; do
    case $line in *'window id # '*) echo "$((($(date +%s%N) - row_start) / 1000000)) ${line##* }" ;; esac
  done) >"$dir/keyboard.log" &
  spy=$!
  env "$@" xterm -geometry 80x24+0+0 -e sh -c 'sleep "$3"; "$1" >"$2/output" 2>"$2/error"; echo $? >"$2/status"' \
    sh "$program" "$dir" "$delay" &
  local terminal_pid=$!
  local terminal=
  for _ in $(seq 100); do
    terminal=$(xdotool search --pid "$terminal_pid" 2>/dev/null | head -1)
    [ -n "$terminal" ] && break
    sleep 0.1
  done
  [ -n "$terminal" ] || { fail "$name: no xterm window"; return; }
  local before
  before=$(xdotool getwindowgeometry "$terminal" 2>/dev/null | grep Position)
  if [ "$when" = before_plot ]; then
    sleep 0.3
    type_answers
  fi
  new_plot() { comm -13 <(echo "$earlier" | sort) <(plot_windows | sort) | grep -q .; }
  for _ in $(seq 300); do new_plot && break; sleep 0.1; done
  new_plot || fail "$name: no plot window came up"
  local plot_seen_ms=$((($(date +%s%N) - row_start) / 1000000)) typed_ms=
  if [ "$when" = after_plot ]; then
    sleep 1.5  # a person looks at the plot, then types
    typed_ms=$((($(date +%s%N) - row_start) / 1000000))
    type_answers
  fi
  for _ in $(seq 100); do [ -s "$dir/status" ] && break; sleep 0.1; done
  if [ ! -s "$dir/status" ]; then
    fail "$name: the program did not end: the answers went elsewhere (the keyboard was with $(xdotool getactivewindow getwindowname 2>/dev/null))"
    keyboard_account "$dir/keyboard.log" "$terminal" "$plot_seen_ms" "$typed_ms"
    timeout 5 xdotool windowactivate "$terminal" 2>/dev/null
    sleep 0.3
    timeout 5 xdotool key ctrl+c 2>/dev/null
  else
    [ "$(cat "$dir/status")" = 0 ] || fail "$name: status $(cat "$dir/status")"
    cmp -s "$dir/output" "$expected" || fail "$name: the dialogue differs: $(head -c 300 "$dir/output")"
    new_plot || fail "$name: the plot window did not stay after the program"
  fi
  local after
  after=$(xdotool getwindowgeometry "$terminal" 2>/dev/null | grep Position)
  [ -z "$after" ] || [ "$before" = "$after" ] || fail "$name: the terminal moved ($before, then $after)"
  for _ in $(seq 50); do [ -d "/proc/$terminal_pid" ] || break; sleep 0.1; done
  [ -d "/proc/$terminal_pid" ] && end_own_child "$terminal_pid"
  wait "$terminal_pid" 2>/dev/null
  end_own_child "$spy"
  close_plots
  echo "$wm, $plotter, $name: $( [ -s "$dir/status" ] && echo "ended with status $(cat "$dir/status")" || echo "did not end")"
}

if [ "$plotter" = qt ]; then
  # gnuplot_qt's first start on a machine (its fonts, Qt's caches) can take
  # longer than the program's 5 s bound, after which a plot is the user's
  # affair: it is started once first, and its window closed again.
  printf 'plot x\n' | gnuplot -persist >/dev/null 2>&1
  for _ in $(seq 600); do [ -n "$(plot_windows)" ] && break; sleep 0.1; done
  [ -n "$(plot_windows)" ] || echo "note: gnuplot-qt's first window did not come up in 60 s"
  close_plots
fi

run typed_after_the_plot after_plot at_once
run typed_ahead before_plot late
run started_from_the_shell after_plot typed
run no_windowid after_plot typed -u WINDOWID
exit $failed
