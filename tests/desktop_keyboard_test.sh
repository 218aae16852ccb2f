#!/bin/bash
# The program as a person uses it on a Linux desktop: an Xvfb with a real
# window manager, an xterm running the program with Debian's gnuplot, and
# the answers typed with xdotool into whatever window has the keyboard once
# the plot is up. They must reach the program, the plot window must still
# be open after it has ended, and the terminal must not have moved. Then
# the same typed before the plot is up (type-ahead), and in a terminal that
# names no window (WINDOWID unset). Then terminals that set no WINDOWID
# (lxterminal): started from an xterm's shell, which passes the xterm's
# on, with that xterm kept (whose shell records what reaches it) and
# closed, and started by a launcher together with the program; and a
# maximized xterm, over which the plot must stay in sight.
#   desktop_keyboard_test.sh WINDOW_MANAGER PLOTTER PROGRAM INPUT EXPECTED WORK_DIR
# PLOTTER is x11 (the gnuplot on PATH, gnuplot-x11's) or qt: gnuplot-qt,
# installed, or unpacked from its package under NIBUNHOU_GNUPLOT_QT_ROOT
# (the two packages cannot be installed together). INPUT's lines are
# typed, each followed by Enter.
set -uo pipefail
wm=$1 plotter=$2 program=$3 input=$4 expected=$5 work=$6
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/own_child.sh"
. "$here/tests/support/desktop_session.sh"

skip() { echo "SKIPPED: $*"; exit 77; }
failed=0
fail() { echo "FAIL ($wm, $plotter): $*"; failed=1; }
tools=(Xvfb xterm xdotool xprop xwininfo wmctrl gnuplot "$wm")
[ "$plotter" = x11 ] && tools+=(lxterminal)  # its rows run with gnuplot-x11 alone
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
rm -rf "$work"
mkdir -p "$work/home" "$work/bin"
program=$(readlink -f "$program")
if [ "$plotter" = qt ]; then
  # gnuplot-qt as the program's gnuplot, with the qt terminal.
  gnuplot_qt_as_gnuplot "$work/bin/gnuplot" ||
    skip "needs gnuplot-qt, installed or unpacked under NIBUNHOU_GNUPLOT_QT_ROOT"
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
# GTK's terminal would look for an accessibility bus there is none of.
export NO_AT_BRIDGE=1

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
# keyboard_account LOG TERMINAL PLOT_SEEN_MS TYPED_MS [XTERM]: the
# keyboard's owners over the row, the terminal as T, a plot as P, the xterm
# the terminal was started from as X, anything else by its id.
keyboard_account() {
  local ms id who line="  the keyboard went to:"
  local plots
  plots=$(plot_windows)
  while read -r ms id; do
    who=$id
    [ "$((id))" = "$(($2))" ] 2>/dev/null && who=T
    [ -n "${5:-}" ] && [ "$((id))" = "$(($5))" ] 2>/dev/null && who=X
    for p in $plots; do [ "$((id))" = "$p" ] 2>/dev/null && who=P; done
    line="$line $who at $ms ms,"
  done <"$1"
  echo "$line the plot was listed at $3 ms, the answers typed from ${4:-?} ms"
}
# The managed window (decimal, as xdotool gives ids) whose process is PID.
client_of() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" && { echo "$((w))"; return; }
  done
}
# The window manager's frame of window W: its ancestor that is a child of
# the root (W itself where the manager does not reparent).
frame_of() {
  local w=$1 tree
  for _ in $(seq 8); do
    tree=$(xwininfo -children -id "$w" 2>/dev/null) || return
    case $tree in *'Parent window id: '*'(the root window)'*) echo "$((w))"; return ;; esac
    w=$(echo "$tree" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$w" ] || return
  done
}
# Window W's place on the screen, as "left top right bottom".
rectangle_of() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, x + w, y + h }'
}
# The place of frame F among the root's children, counted from the bottom,
# or 0: the X server's stacking, which xwininfo lists from the top. (A
# manager's _NET_CLIENT_LIST_STACKING may not follow it: fluxbox gives the
# order the windows came in.)
stacking_place() {
  local w found=0 order
  order=$(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p')
  local count
  count=$(echo "$order" | grep -c .)
  local place=$count
  for w in $order; do
    [ "$((w))" = "$(($1))" ] && found=$place
    place=$((place - 1))
  done
  echo "$found"
}
# Whether PLOT is in sight beside TERMINAL: above it, or not inside it.
# Otherwise says why not.
plot_in_sight() {
  local plot_frame terminal_frame p t plot_place terminal_place
  plot_frame=$(frame_of "$1")
  terminal_frame=$(frame_of "$2")
  if [ -z "$plot_frame" ] || [ -z "$terminal_frame" ]; then
    echo "its frame or the terminal's could not be found"
    return 1
  fi
  p=$(stacking_place "$plot_frame")
  t=$(stacking_place "$terminal_frame")
  [ "$p" -gt "$t" ] && return 0
  plot_place=$(rectangle_of "$plot_frame")
  terminal_place=$(rectangle_of "$terminal_frame")
  # shellcheck disable=SC2086
  set -- $plot_place $terminal_place
  [ $# = 8 ] || { echo "its frame's place or the terminal's could not be read"; return 1; }
  if [ "$1" -ge "$5" ] && [ "$2" -ge "$6" ] && [ "$3" -le "$7" ] && [ "$4" -le "$8" ]; then
    echo "it lies inside the terminal ($plot_place in $terminal_place) and below it (at $p from the bottom, the terminal at $t; $(xprop -root _NET_CLIENT_LIST_STACKING))"
    return 1
  fi
  return 0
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

# The command the terminal runs: the program, started after DELAY seconds,
# or, where DELAY is "ready", once the test has seen the terminal take the
# keyboard (and be maximized) and says so with a file, as a person types
# the command in a terminal that is ready. It notes the terminal's process
# (its parent) and the WINDOWID it got, and keeps the terminal open after
# the program, as a shell does, until the test has looked (a file "done").
#   sh -c "$in_terminal" sh PROGRAM DIR DELAY
in_terminal='echo "$PPID" >"$2/terminal_pid"; echo "${WINDOWID:-}" >"$2/windowid"
wait_for() {
  n=0
  while [ ! -e "$1" ] && [ "$n" -lt 600 ]; do sleep 0.05; n=$((n + 1)); done
}
if [ "$3" = ready ]; then wait_for "$2/ready"; else sleep "$3"; fi
"$1" >"$2/output" 2>"$2/error"; echo $? >"$2/status"
wait_for "$2/done"'

# run NAME WHEN START TERMINAL [ENV...]: WHEN is after_plot or before_plot;
# START is at_once (as a launcher starts a terminal with the program),
# typed (a second later, as from the terminal's shell, which has the
# keyboard), late (two seconds later, so that answers typed ahead are all
# in before the plot comes up) or ready (once the terminal is ready, as
# above). TERMINAL is
#   xterm              an xterm of 80x24 at the top left;
#   maximized_xterm    that xterm, maximized;
#   lxterminal         lxterminal, which sets no WINDOWID, started with the
#                      program without one, as by a launcher;
#   lxterminal_xterm   lxterminal started from an xterm's shell, which
#                      passes the xterm's WINDOWID on; the xterm's shell
#                      then records what reaches it: the answers must not;
#   lxterminal_closed  the same with the xterm closed before the program
#                      starts, its WINDOWID naming no window.
# ENV is given to env for the terminal's start.
run() {
  local name=$1 when=$2 start=$3 kind=$4
  shift 4
  local dir=$work/$name delay=0
  [ "$start" = typed ] && delay=1
  [ "$start" = late ] && delay=2
  [ "$start" = ready ] && delay=ready
  mkdir -p "$dir"
  local earlier
  earlier=$(plot_windows)  # a plot an earlier run could not close
  # Who has the keyboard, and when (ms from here), for the failure's account.
  local row_start spy
  row_start=$(date +%s%N)
  (xprop -root -spy _NET_ACTIVE_WINDOW 2>/dev/null | while read -r line; do
    # The first window named (xfwm4 gives a second, 0x0).
    case $line in *'window id # '*) id=${line#*window id # } && echo "$((($(date +%s%N) - row_start) / 1000000)) ${id%%,*}" ;; esac
  done) >"$dir/keyboard.log" &
  spy=$!
  # terminal_pid is this shell's child (the terminal, or the xterm it was
  # started from); the terminal's own process is read from its command.
  local terminal_pid xterm=''
  case $kind in
  xterm | maximized_xterm)
    env "$@" xterm -geometry 80x24+0+0 -e sh -c "$in_terminal" sh "$program" "$dir" "$delay" &
    ;;
  lxterminal)
    env -u WINDOWID "$@" lxterminal --no-remote -e sh -c "$in_terminal" sh "$program" "$dir" "$delay" &
    ;;
  lxterminal_xterm)
    # cat stands for the xterm's shell: it records each line typed there.
    env "$@" xterm -geometry 80x24+0+0 -e sh -c \
      'lxterminal --no-remote -e sh -c "$1" sh "$2" "$3" "$4" & exec cat >"$3/xterm_shell"' \
      sh "$in_terminal" "$program" "$dir" "$delay" &
    ;;
  lxterminal_closed)
    # In a session of its own, lxterminal outlives the xterm's terminal;
    # the xterm closes once lxterminal runs its command.
    env "$@" xterm -geometry 80x24+0+0 -e sh -c \
      'setsid lxterminal --no-remote -e sh -c "$1" sh "$2" "$3" "$4" </dev/null >/dev/null 2>&1 &
       n=0; while [ ! -s "$3/terminal_pid" ] && [ "$n" -lt 600 ]; do sleep 0.05; n=$((n + 1)); done' \
      sh "$in_terminal" "$program" "$dir" "$delay" &
    ;;
  esac
  terminal_pid=$!
  local terminal=
  # The xterm the terminal is started from (which may have closed again).
  case $kind in
  lxterminal_*)
    for _ in $(seq 100); do
      xterm=$(xdotool search --pid "$terminal_pid" 2>/dev/null | head -1)
      [ -n "$xterm" ] || [ ! -d "/proc/$terminal_pid" ] && break
      sleep 0.1
    done
    [ -n "$xterm" ] || [ "$kind" = lxterminal_closed ] || { fail "$name: no xterm window"; return; }
    ;;
  esac
  for _ in $(seq 100); do
    case $kind in
    lxterminal*) [ -s "$dir/terminal_pid" ] && terminal=$(client_of "$(cat "$dir/terminal_pid")") ;;
    *) terminal=$(xdotool search --pid "$terminal_pid" 2>/dev/null | head -1) ;;
    esac
    [ -n "$terminal" ] && break
    sleep 0.1
  done
  [ -n "$terminal" ] || { fail "$name: no $kind window"; return; }
  # What the row is about: the WINDOWID the program is given.
  local windowid
  windowid=$(cat "$dir/windowid" 2>/dev/null)
  case $kind in
  lxterminal) [ -z "$windowid" ] || fail "$name: the terminal has WINDOWID $windowid" ;;
  lxterminal_xterm) [ "$((windowid))" = "$xterm" ] || fail "$name: WINDOWID $windowid is not the xterm's, $xterm" ;;
  lxterminal_closed)
    for _ in $(seq 100); do [ -d "/proc/$terminal_pid" ] || break; sleep 0.1; done
    if [ -d "/proc/$terminal_pid" ]; then
      fail "$name: the xterm did not close"
    else
      wait "$terminal_pid" 2>/dev/null
      terminal_pid=
    fi
    if [ -z "$windowid" ] || xwininfo -id "$windowid" >/dev/null 2>&1; then
      fail "$name: WINDOWID \"$windowid\" is not that of a closed window"
    fi
    xterm=$windowid
    ;;
  esac
  # Maximized as a user does it, through the window manager.
  [ "$kind" = maximized_xterm ] && wmctrl -i -r "$terminal" -b add,maximized_vert,maximized_horz
  if [ "$start" = ready ]; then
    local ready=0
    for _ in $(seq 100); do
      [ "$(xdotool getactivewindow 2>/dev/null)" = "$terminal" ] &&
        { [ "$kind" != maximized_xterm ] ||
          [ "$(xprop -id "$terminal" _NET_WM_STATE 2>/dev/null | grep -o '_NET_WM_STATE_MAXIMIZED_[A-Z]*' | sort -u | wc -l)" = 2 ]; } &&
        { ready=1; break; }
      sleep 0.1
    done
    [ "$ready" = 1 ] || fail "$name: the terminal did not take the keyboard$([ "$kind" = maximized_xterm ] && echo " maximized") ($(xprop -id "$terminal" _NET_WM_STATE 2>/dev/null))"
    : >"$dir/ready"
  fi
  # Where the window manager has put the terminal: once it manages and
  # shows it (on a loaded machine an xterm is found a while before it is
  # placed, and its place read then is not the one it keeps).
  managed_and_shown() {
    local w
    for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
      if [ "$((w))" = "$terminal" ]; then
        [[ $(xwininfo -id "$terminal" 2>/dev/null) == *'Map State: IsViewable'* ]]
        return
      fi
    done
    return 1
  }
  poll managed_and_shown || fail "$name: the window manager did not show the terminal"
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
  # The xterm's shell reads a line once it has its Enter.
  misdirected() { [ "$kind" = lxterminal_xterm ] && [ -s "$dir/xterm_shell" ]; }
  for _ in $(seq 100); do [ -s "$dir/status" ] || misdirected && break; sleep 0.1; done
  misdirected &&
    fail "$name: the answers went to the xterm whose WINDOWID the terminal inherited: its shell read \"$(head -c 100 "$dir/xterm_shell" | tr '\n' ' ')\""
  if [ ! -s "$dir/status" ]; then
    fail "$name: the program did not end: the answers went elsewhere (the keyboard was with $(xdotool getactivewindow getwindowname 2>/dev/null))"
    keyboard_account "$dir/keyboard.log" "$terminal" "$plot_seen_ms" "$typed_ms" "$xterm"
    timeout 5 xdotool windowactivate "$terminal" 2>/dev/null
    sleep 0.3
    timeout 5 xdotool key ctrl+c 2>/dev/null
  else
    [ "$(cat "$dir/status")" = 0 ] || fail "$name: status $(cat "$dir/status")"
    cmp -s "$dir/output" "$expected" || fail "$name: the dialogue differs: $(head -c 300 "$dir/output")"
    new_plot || fail "$name: the plot window did not stay after the program"
  fi
  # The plot is there to be read: never left wholly hidden by the terminal.
  # Its window is the managed one (gnuplot's others are never mapped).
  local plot='' hidden w managed=()
  for w in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do managed+=("$((w))"); done
  for w in $(comm -13 <(echo "$earlier" | sort) <(plot_windows | sort)); do
    [[ " ${managed[*]} " = *" $w "* ]] && plot=$w
  done
  if [ -n "$plot" ] && xwininfo -id "$terminal" >/dev/null 2>&1; then
    hidden=$(plot_in_sight "$plot" "$terminal") || fail "$name: the plot is out of sight after the run: $hidden"
  fi
  local after
  after=$(xdotool getwindowgeometry "$terminal" 2>/dev/null | grep Position)
  [ -z "$after" ] || [ "$before" = "$after" ] || fail "$name: the terminal moved ($before, then $after)"
  : >"$dir/done"
  # A terminal that is no child of this shell closes with its command (or
  # the Ctrl+C above), else its client is closed by the X server.
  case $kind in
  lxterminal_*)
    for _ in $(seq 50); do xwininfo -id "$terminal" >/dev/null 2>&1 || break; sleep 0.1; done
    xwininfo -id "$terminal" >/dev/null 2>&1 && timeout 5 xdotool windowkill "$terminal" 2>/dev/null
    ;;
  esac
  if [ -n "$terminal_pid" ]; then
    # The xterm's recording shell runs until its xterm is ended.
    [ "$kind" = lxterminal_xterm ] && end_own_child "$terminal_pid"
    for _ in $(seq 50); do [ -d "/proc/$terminal_pid" ] || break; sleep 0.1; done
    [ -d "/proc/$terminal_pid" ] && end_own_child "$terminal_pid"
    wait "$terminal_pid" 2>/dev/null
  fi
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

run typed_after_the_plot after_plot at_once xterm
run typed_ahead before_plot late xterm
run started_from_the_shell after_plot typed xterm
run no_windowid after_plot typed xterm -u WINDOWID
# Which terminal is the program's does not depend on the plotter: those
# rows run with gnuplot-x11 alone. The plot's place beside a maximized
# terminal is the plot window's own: that row runs with both.
if [ "$plotter" = x11 ]; then
  run windowid_of_another_terminal after_plot ready lxterminal_xterm
  run windowid_of_a_closed_terminal after_plot ready lxterminal_closed
  run launched_without_windowid after_plot at_once lxterminal
fi
run maximized_terminal after_plot ready maximized_xterm
exit $failed
