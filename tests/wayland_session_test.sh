#!/bin/bash
# The program in a Wayland session, as a person meets it: weston, with
# XWayland, in a window of an Xvfb of the test's own (weston's X11 back
# end, through which xdotool's keys reach weston), weston's own terminal
# running the program, and Debian's gnuplot-x11, whose window is then a
# Wayland window that no X server sees. There the program does nothing
# with the windows: the dialogue and the plot are as without a desktop.
#   wayland_session_test.sh PROGRAM INPUT EXPECTED WORK_DIR
# Two rows: the answers typed ahead, before the plot is up, and typed once
# the plot is up, after a switch back to the terminal with weston's
# Super+Tab (weston gives a new window the keyboard, as GNOME's and KDE's
# compositors do by default).
# A third in an X terminal of XWayland's, an xterm (which sets WINDOWID),
# with gnuplot-x11's window drawn by GTK's X back end (GDK_BACKEND=x11),
# so an X window of XWayland's with the _NET_WM_PID by which the program
# tells its plot (gnuplot_x11's window carries none). weston's X window
# manager gives that plot the keyboard too, but lists no clients
# (_NET_CLIENT_LIST), by which the program names the terminal, and does not
# grant _NET_ACTIVE_WINDOW: a hand-back cannot be shown here. So the answers
# are typed after a switch back with Super+Tab, as in the second row, and
# the row checks that the program, which looks at XWayland's windows here,
# leaves the dialogue, the keyboard and the plot as they are.
set -uo pipefail
program=$1 input=$2 expected=$3 work=$4
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/own_child.sh"
. "$here/tests/support/desktop_session.sh"

skip() { echo "SKIPPED: $*"; exit 77; }
failed=0
fail() { echo "FAIL (weston): $*"; failed=1; }
for tool in Xvfb weston weston-terminal xterm xprop xdotool gnuplot; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
rm -rf "$work"
mkdir -p "$work/home"
mkdir -m 700 "$work/runtime"
program=$(readlink -f "$program")
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
unset GNUTERM WINDOWID TMUX STY WAYLAND_DISPLAY

x_server= compositor= output_window=
cleanup() {
  # The plot and the terminal are weston's clients: they end with it.
  [ -z "$compositor" ] || end_own_child "$compositor" 2>/dev/null
  [ -z "$x_server" ] || end_own_child "$x_server" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
x_server=$!
poll test -s "$work/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
host=:$(head -1 "$work/display")

# A session of weston's own for each row: the plot ends with it (its
# clients lose their connection), and the next row's plot is the only one.
start_session() {
  DISPLAY=$host weston --backend=x11-backend.so --use-pixman --xwayland --socket=wayland-test \
    --width=1024 --height=768 --idle-time=0 >"$work/weston.log" 2>&1 &
  compositor=$!
  poll grep -q 'xserver listening on display' "$work/weston.log"
  xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
  [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && [ -n "$xwayland" ] ||
    skip "weston did not start here ($(head -c 300 "$work/weston.log"))"
  # weston names its window in its log.
  output_window=$(sed -n 's/.*x11 output .*window id \([0-9]*\).*/\1/p' "$work/weston.log" | head -1)
  [ -n "$output_window" ] || { fail "weston's window is not in its log"; exit 1; }
  DISPLAY=$host xdotool windowfocus "$output_window"
}
end_session() {
  end_own_child "$compositor"
  wait "$compositor" 2>/dev/null
  compositor=
}

mapfile -t answers <"$input"
type_answers() {
  local word
  for word in "${answers[@]}"; do
    DISPLAY=$host xdotool type --delay 40 "$word"
    DISPLAY=$host xdotool key Return
    sleep 0.2
  done
}
# This session's gnuplot: the one with this test's runtime folder (other
# tests may have a gnuplot of their own running).
session_gnuplot() {
  local pid
  for pid in $(pgrep -x gnuplot 2>/dev/null); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && { echo "$pid"; return; }
  done
}

# How bright weston's window is, from 0 to 1: gnuplot's white plot window
# raises it well above a terminal and the background.
brightness() {
  DISPLAY=$host import -silent -window "$output_window" png:- 2>/dev/null |
    convert - -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null
}

# XWayland's active window, as a number (0 where none).
x_active() {
  DISPLAY=$xwayland xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p' |
    { read -r id && echo $((id)) || echo 0; }
}

# run NAME TERMINAL WHEN: TERMINAL is weston-terminal or xterm; WHEN is
# ahead (typed into the terminal two seconds before the program starts) or
# after_plot (typed once the plot has been up a second, after a switch back
# to the terminal).
run() {
  local name=$1 kind=$2 when=$3 dir=$work/$1 delay=0
  [ "$when" = ahead ] && delay=2
  mkdir -p "$dir"
  start_session
  # The terminal's shell is this script. It first reads a line, which the
  # test types until it arrives, so that the answers are typed only once
  # the terminal has the keyboard, and lets the lines typed after it go;
  # then it runs the program, and stays a moment so that the terminal's
  # window stays too. It notes the WINDOWID it was given.
  printf '%s\n' '#!/bin/bash' 'read -r probe' 'echo "${WINDOWID-}" >"$1/windowid"' ': >"$1/ready"' \
    'while read -r -t 1 _; do :; done' \
    ': >"$1/drained"' 'sleep "$3"' '"$2" >"$1/output" 2>"$1/error"' 'echo $? >"$1/status"' 'sleep 2' >"$dir/shell.sh"
  printf '#!/bin/sh\nexec bash "%s" "%s" "%s" "%s"\n' "$dir/shell.sh" "$dir" "$program" "$delay" >"$dir/shell"
  chmod +x "$dir/shell"
  if [ "$kind" = xterm ]; then
    WAYLAND_DISPLAY=wayland-test DISPLAY=$xwayland GDK_BACKEND=x11 xterm -e "$dir/shell" >"$dir/terminal.log" 2>&1 &
  else
    WAYLAND_DISPLAY=wayland-test DISPLAY=$xwayland weston-terminal --shell="$dir/shell" >"$dir/terminal.log" 2>&1 &
  fi
  local terminal=$!
  for _ in $(seq 100); do
    [ -e "$dir/ready" ] && break
    DISPLAY=$host xdotool type x
    DISPLAY=$host xdotool key Return
    sleep 0.2
  done
  if ! poll test -e "$dir/drained"; then
    fail "$name: the terminal never had the keyboard"
    end_session
    wait "$terminal" 2>/dev/null
    return
  fi
  local before now windowid=
  [ "$kind" = xterm ] && { windowid=$(cat "$dir/windowid"); [ -n "$windowid" ] || fail "$name: xterm set no WINDOWID"; }
  before=$(brightness)
  [ "$when" = ahead ] && type_answers
  local plot=
  plot_started() { plot=$(session_gnuplot); [ -n "$plot" ]; }
  poll plot_started || fail "$name: gnuplot did not start"
  if [ "$when" = after_plot ]; then
    plot_shows() { now=$(brightness); awk -v a="$before" -v b="$now" 'BEGIN { exit !(b > a + 0.05) }'; }
    poll plot_shows || fail "$name: no plot window showed (brightness $before, then $now)"
    sleep 1  # a person looks at the plot, then goes back to the terminal
    if [ "$kind" = xterm ]; then
      local plot_window=
      plot_has_keyboard() { plot_window=$(x_active); DISPLAY=$xwayland xprop -id "$plot_window" WM_CLASS 2>/dev/null | grep -q '"gnuplot-wxt"'; }
      poll plot_has_keyboard || fail "$name: the plot is not XWayland's window with the keyboard (active window $plot_window)"
    fi
    DISPLAY=$host xdotool keydown super key Tab keyup super
    sleep 0.5
    [ -z "$windowid" ] || [ "$(x_active)" = "$windowid" ] ||
      fail "$name: Super+Tab did not bring back the xterm (active window $(x_active), xterm $windowid)"
    type_answers
  fi
  if ! poll test -s "$dir/status"; then
    fail "$name: the program did not end: the answers went elsewhere"
  else
    [ "$(cat "$dir/status")" = 0 ] || fail "$name: status $(cat "$dir/status")"
    cmp -s "$dir/output" "$expected" || fail "$name: the dialogue differs: $(head -c 300 "$dir/output")"
    [ ! -s "$dir/error" ] || fail "$name: standard error: $(head -c 300 "$dir/error")"
    # gnuplot -persist goes on in a process of its own once its input ends.
    sleep 0.5
    [ -n "$(session_gnuplot)" ] || fail "$name: the plot did not stay after the program"
    [ -z "$windowid" ] || [ "$(x_active)" = "$windowid" ] ||
      fail "$name: the xterm lost the keyboard during the program (active window $(x_active))"
  fi
  end_session
  wait "$terminal" 2>/dev/null
  echo "weston, $name: $( [ -s "$dir/status" ] && echo "ended with status $(cat "$dir/status")" || echo "did not end")"
}

run typed_ahead weston-terminal ahead
run typed_after_the_plot weston-terminal after_plot
run xterm_typed_after_the_plot xterm after_plot
exit $failed
