#!/bin/bash
# The program in GNOME's Wayland session, as a person meets it: mutter
# headless (a virtual monitor, with XWayland) on a session bus of the
# test's own, an xterm of XWayland's running the program (xterm sets
# WINDOWID; mutter, as XWayland's window manager, lists its clients), and
# gnuplot-x11's window drawn by GTK's X back end (GDK_BACKEND=x11), so an X
# window too. mutter gives the new plot the keyboard and grants the
# program's _NET_ACTIVE_WINDOW for the xterm: the answers, typed once the
# first prompt is out into whatever X window has the keyboard (xdotool on
# XWayland's display), must reach the program, and the plot must still be
# open after it has ended.
#   mutter_session_test.sh PROGRAM INPUT EXPECTED WORK_DIR
set -uo pipefail

if [ "${1:-}" = --inside ]; then
  # Inside mutter's session: WAYLAND_DISPLAY, DISPLAY and XAUTHORITY
  # (XWayland's) are mutter's. One row; its findings go to files in $dir.
  dir=$2 program=$3
  . "$(dirname "$0")/support/own_child.sh"
  . "$(dirname "$0")/support/desktop_session.sh"
  failed=0
  fail() { echo "FAIL: $*" >>"$dir/findings"; failed=1; }
  # Each change of XWayland's active window, with its time (ns) and the
  # window as a number: the hand-back may follow the plot's activation
  # within a few milliseconds, which a look now and then would miss. The
  # spy ends with XWayland.
  xprop -spy -root _NET_ACTIVE_WINDOW 2>/dev/null | while IFS= read -r line; do
    case $line in
    *'# 0x'*) id=${line##*# } && echo "$(date +%s%N) $((${id%%,*}))" ;;
    esac
  done >"$dir/active" &
  # The terminal's shell reads a line first, which the test types until it
  # arrives, so that the answers are typed only once the xterm has the
  # keyboard, and lets what was typed after it go; then it runs the
  # program, and stays a moment.
  printf '%s\n' '#!/bin/bash' 'read -r probe' 'echo "${WINDOWID-}" >"$1/windowid"' ': >"$1/ready"' \
    'while read -r -t 1 _; do :; done' ': >"$1/drained"' \
    '"$2" >"$1/output" 2>"$1/error"' 'echo $? >"$1/status"' 'sleep 2' >"$dir/shell.sh"
  GDK_BACKEND=x11 xterm -e bash "$dir/shell.sh" "$dir" "$program" >"$dir/xterm.log" 2>&1 &
  terminal=$!
  for _ in $(seq 100); do
    [ -e "$dir/ready" ] && break
    xdotool type x
    xdotool key Return
    sleep 0.2
  done
  if ! poll test -e "$dir/drained"; then
    fail "the xterm never had the keyboard"
    end_own_child "$terminal"
    exit 1
  fi
  windowid=$(cat "$dir/windowid")
  [ -n "$windowid" ] || fail "xterm set no WINDOWID"
  # The first prompt is out once the program's wait for the plot is over.
  poll test -s "$dir/output" || fail "no first prompt"
  sleep 0.5  # a person looks at the plot, then types
  mapfile -t answers <"$dir/input"
  for word in "${answers[@]}"; do
    xdotool type --delay 40 "$word"
    xdotool key Return
    sleep 0.2
  done
  if ! poll test -s "$dir/status"; then
    fail "the program did not end: the answers went elsewhere"
  else
    [ "$(cat "$dir/status")" = 0 ] || fail "status $(cat "$dir/status")"
    cmp -s "$dir/output" "$dir/expected" || fail "the dialogue differs: $(head -c 300 "$dir/output")"
    [ ! -s "$dir/error" ] || fail "standard error: $(head -c 300 "$dir/error")"
    # gnuplot -persist goes on in a process of its own once its input ends.
    sleep 0.5
    xwininfo -root -tree | grep -q '"gnuplot-wxt"' || fail "the plot did not stay after the program"
  fi
  # XWayland's own account: the plot (its window of class gnuplot-wxt) took
  # the keyboard, else the row shows no hand-back, and the xterm had it
  # again after.
  plot_window=
  while read -r _ window; do
    [ "$window" = 0 ] || [ "$window" = "$windowid" ] && continue
    xprop -id "$window" WM_CLASS 2>/dev/null | grep -q '"gnuplot-wxt"' && { plot_window=$window; break; }
  done <"$dir/active"
  if [ -z "$plot_window" ]; then
    fail "the plot never took the keyboard: the row shows no hand-back"
  else
    awk -v p="$plot_window" -v t="$windowid" '$2 == p && !plot { plot = $1 } plot && $2 == t && !back { back = $1 }
      END { if (back) printf "%d\n", (back - plot) / 1000000 }' "$dir/active" >"$dir/hand_back_ms"
    [ -s "$dir/hand_back_ms" ] || fail "the xterm never had the keyboard back after the plot took it"
  fi
  [ -z "$windowid" ] || [ "$(tail -1 "$dir/active" | cut -d' ' -f2)" = "$windowid" ] ||
    fail "the xterm does not have the keyboard at the end (active window $(tail -1 "$dir/active"))"
  # A program that never got its answers holds the xterm open.
  [ -s "$dir/status" ] || end_own_child "$terminal"
  wait "$terminal" 2>/dev/null
  exit $failed
fi

program=$1 input=$2 expected=$3 work=$4
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/own_child.sh"
. "$here/tests/support/desktop_session.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in mutter dbus-daemon Xwayland xterm xprop xwininfo xdotool gnuplot; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
rm -rf "$work"
mkdir -p "$work/home" "$work/row"
mkdir -m 700 "$work/runtime" "$work/tmp"
program=$(readlink -f "$program")
cp "$input" "$work/row/input"
cp "$expected" "$work/row/expected"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime TMPDIR=$work/tmp
unset GNUTERM WINDOWID TMUX STY WAYLAND_DISPLAY DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS SSH_CONNECTION SSH_CLIENT SSH_TTY

bus='' compositor=''
cleanup() {
  # XWayland, the xterm and the plot end with mutter.
  [ -z "$compositor" ] || end_own_child "$compositor" 2>/dev/null
  [ -z "$bus" ] || end_own_child "$bus" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
# The session bus, as dbus-run-session starts it, but the test's own child,
# as mutter is: a test signals only its own children.
dbus-daemon --session --nofork --print-address=5 5>"$work/bus" >/dev/null 2>&1 &
bus=$!
poll test -s "$work/bus" || skip "no session bus started here"
DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
printf '#!/bin/sh\nexec bash "%s" --inside "%s" "%s"\n' "$here/tests/mutter_session_test.sh" "$work/row" "$program" >"$work/inside"
chmod +x "$work/inside"
# mutter runs the row, and ends when it has.
mutter --headless --wayland --virtual-monitor 1280x1024 --wayland-display=wayland-test -- "$work/inside" \
  >"$work/row/mutter.log" 2>&1 &
compositor=$!
# At most 100 s.
for _ in $(seq 1000); do
  [ -d "/proc/$compositor" ] || break
  sleep 0.1
done
if [ -d "/proc/$compositor" ]; then
  echo "FAIL (mutter): the row did not end"
  end_own_child "$compositor"
fi
wait "$compositor"
status=$?
compositor=
if [ ! -e "$work/row/ready" ] && [ ! -e "$work/row/findings" ]; then
  skip "mutter or its XWayland did not start here: $(head -c 300 "$work/row/mutter.log")"
fi
[ -e "$work/row/findings" ] && sed "s/^/  (mutter) /" "$work/row/findings"
hand_back='?'
[ -s "$work/row/hand_back_ms" ] && hand_back=$(cat "$work/row/hand_back_ms")
echo "mutter: the xterm active again $hand_back ms after the plot"
[ "$status" = 0 ] && [ ! -e "$work/row/findings" ]
