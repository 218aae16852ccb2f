#!/bin/bash
# The plot a Windows user sees: the Windows program under Wine with the real
# gnuplot for Windows, in an Xvfb of this test's own and a Wine prefix made
# for drawing. The dialogue must be the usual one and must end by itself
# while the plot window stays open; a screenshot must show the curve; the
# window must then close on request and leave no gnuplot behind. Then the
# program as users start it: in a console of its own (the answers typed
# must reach it with the plot up), with its output read through a pipe, and
# into a file that must be free once it has ended.
#   windows_plot_window_test.sh GNUPLOT_EXE PROGRAM CURVE_SHARE INPUT EXPECTED WORK_DIR [STANDIN [WINDOW_ORDER]]
# STANDIN, the stand-in plotter, adds relay-traced runs with stand-ins that
# treat their windows as gnuplot does; WINDOW_ORDER (window_order.exe) the
# Z order read back after the wait.
# GNUPLOT_EXE empty: skipped. The prefix (NIBUNHOU_WINEPREFIX, else one in
# WORK_DIR) is prepared by prepare-wineprefix.sh beside gnuplot's bin folder,
# once; the test starts and ends its wineserver, so it runs alone.
set -uo pipefail
gnuplot=$1 program=$2 curve_share=$3 input=$4 expected=$5 work=$6 standin=${7:-} window_order=${8:-}
here=$(cd "$(dirname "$0")/.." && pwd)
wine_run=$here/cmake/wine-run.sh
. "$here/tests/support/own_child.sh"

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*"; failed=1; }
[ -n "$gnuplot" ] || skip "no gnuplot for Windows given (NIBUNHOU_WINDOWS_GNUPLOT)"
[ -f "$gnuplot" ] || skip "$gnuplot does not exist"
tools=$(dirname "$(dirname "$gnuplot")")
for tool in Xvfb import wine x86_64-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || skip "needs $tool"
done
[ -x "$tools/prepare-wineprefix.sh" ] && [ -f "$tools/close-windows.c" ] ||
  skip "needs prepare-wineprefix.sh and close-windows.c beside $(dirname "$gnuplot")"

mkdir -p "$work"
work=$(cd "$work" && pwd)
program=$(readlink -f "$program") curve_share=$(readlink -f "$curve_share")
input=$(readlink -f "$input") expected=$(readlink -f "$expected")
[ -z "$standin" ] || standin=$(readlink -f "$standin")
[ -z "$window_order" ] || window_order=$(readlink -f "$window_order")
# The prefix of the other Windows tests: NIBUNHOU_WINEPREFIX where it is set,
# as cmake/wine-run.sh has it, else the build's; or one of this folder's own.
prefix=${NIBUNHOU_WINEPREFIX:-${NIBUNHOU_BUILD_WINEPREFIX:-$work/prefix}}
export NIBUNHOU_WINEPREFIX=$prefix WINEPREFIX=$prefix WINEDEBUG=-all
x_server=
# Where gnuplot's installer puts it, and the key it records it under: this
# test puts gnuplot there for a while, and takes it away again.
program_files_gnuplot="$prefix/drive_c/Program Files/gnuplot"
install_record='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\{AB419AC3-9BC1-4EC5-A75B-4D8870DD651F}_is1'
as_installed_nowhere() {
  rm -rf "$program_files_gnuplot"
  wine reg delete "$install_record" /f /reg:64 >/dev/null 2>&1 </dev/null
}
cleanup() {
  as_installed_nowhere
  wineserver -k >/dev/null 2>&1
  [ -z "$x_server" ] || end_own_child "$x_server" 2>/dev/null
}
trap cleanup EXIT

# An X server on a display number it picks itself.
rm -f "$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" >/dev/null 2>&1 &
x_server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

# A wineserver of this test's own, so that Wine's desktop takes this
# display; the prefix prepared for drawing once.
wineserver -k >/dev/null 2>&1
if [ ! -e "$prefix/prepared-for-drawing" ]; then
  "$tools/prepare-wineprefix.sh" "$prefix" >"$work/prepare.log" 2>&1 ||
    { cat "$work/prepare.log"; echo "FAIL: the Wine prefix could not be prepared"; exit 1; }
  touch "$prefix/prepared-for-drawing"
fi
x86_64-w64-mingw32-gcc -O2 -o "$work/close-windows.exe" "$tools/close-windows.c" || exit 1

# gnuplot processes of this prefix that have not ended (zombies have).
gnuplots() {
  for stat in /proc/[0-9]*/stat; do
    pid=${stat#/proc/}
    pid=${pid%/stat}
    grep -q gnuplot "/proc/$pid/cmdline" 2>/dev/null || continue
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$prefix" || continue
    state=$(sed 's/.*) //' "$stat" | cut -c1)
    [ "$state" = Z ] || echo "$pid"
  done
}

failed=0
# cmd.exe finds gnuplot on the Windows search path.
windows_dir="Z:$(dirname "$gnuplot" | tr / '\\')"
started=$(date +%s)
WINEPATH=$windows_dir timeout 30 "$wine_run" "$program" <"$input" >"$work/output" 2>"$work/error"
status=$?
took=$(($(date +%s) - started))
echo "the program ended after ${took} s with status $status"
[ "$status" = 0 ] || fail "exit status $status, want 0 (124: it did not end by itself)"
[ "$took" -le 10 ] || fail "the dialogue took ${took} s: it waited for the plot window"
cmp -s "$work/output" "$expected" || { fail "the dialogue differs (see $work/output)"; od -c "$work/output" | head -20; }
[ -n "$(gnuplots)" ] || fail "no gnuplot is running after the program ended: its window is gone"

# Give gnuplot time to draw, then look at what it drew.
share=0
for _ in $(seq 40); do
  import -window root -depth 8 "ppm:$work/plot.ppm" 2>/dev/null
  share=$("$wine_run" "$curve_share" "$work/plot.ppm" | tr -d '\r')
  [ "${share:-0}" -ge 40 ] && break
  sleep 0.25
done
import -window root "$work/plot.png" 2>/dev/null
echo "the curve's colour in ${share}% of the screen's columns (screenshot $work/plot.png)"
[ "${share:-0}" -ge 40 ] || fail "the screenshot does not show the curve across the plot"

close_plots() {
  "$wine_run" "$work/close-windows.exe" >/dev/null || fail "close-windows found no \"gnuplot graph\" window ($1)"
  for _ in $(seq 50); do [ -z "$(gnuplots)" ] && break; sleep 0.1; done
  [ -z "$(gnuplots)" ] || fail "gnuplot is still running after its window was closed ($1): $(gnuplots)"
}
close_plots "first run"

# gnuplot where its installer put it, with PATH not naming it: in Program
# Files; recorded in the registry, as the installer records it, in a
# folder elsewhere whose name has blanks and an ampersand; and in Program
# Files with a stand-in on PATH, which is the one that runs.
as_installed_nowhere
installed_run() {
  rm -rf "$work/installed"
  mkdir -p "$work/installed"
  (cd "$work/installed" && WINEPATH=${2:-} timeout 30 "$wine_run" "$program" <"$input" >output 2>error)
  status=$?
  [ "$status" = 0 ] || fail "$1: exit status $status, want 0"
  cmp -s "$work/installed/output" "$expected" || fail "$1: the dialogue differs (see $work/installed/output)"
  [ ! -s "$work/installed/error" ] || fail "$1: the program said: $(cat "$work/installed/error")"
}
mkdir -p "$program_files_gnuplot/bin"
cp "$gnuplot" "$program_files_gnuplot/bin/gnuplot.exe"
installed_run "in Program Files"
[ -n "$(gnuplots)" ] || fail "in Program Files: no gnuplot is running after the program ended"
close_plots "in Program Files"
rm -rf "$program_files_gnuplot"
elsewhere="$work/my plots & more"
mkdir -p "$elsewhere/bin"
cp "$gnuplot" "$elsewhere/bin/gnuplot.exe"
wine reg add "$install_record" /v InstallLocation /t REG_SZ /d "Z:$(echo "$elsewhere" | tr / '\\')\\" /f /reg:64 \
  >/dev/null 2>&1 </dev/null || fail "the installation record could not be written"
installed_run "recorded in the registry, in \"$elsewhere\""
[ -n "$(gnuplots)" ] || fail "recorded in the registry: no gnuplot is running after the program ended"
close_plots "recorded in the registry"
as_installed_nowhere
if [ -n "$standin" ]; then
  mkdir -p "$program_files_gnuplot/bin" "$work/on_path"
  cp "$gnuplot" "$program_files_gnuplot/bin/gnuplot.exe"
  cp "$standin" "$work/on_path/gnuplot.exe"
  installed_run "on PATH and in Program Files" "Z:$(echo "$work/on_path" | tr / '\\')"
  [ -s "$work/installed/gnuplot_args" ] || fail "on PATH and in Program Files: the gnuplot on PATH did not run"
  [ -z "$(gnuplots)" ] || { fail "on PATH and in Program Files: the one in Program Files ran"; close_plots "on PATH"; }
  as_installed_nowhere
fi

# The rest runs the program as other programs and users start it, in the
# work folder, with Wine's own background processes kept alive and away
# from the streams under test.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEPATH=$windows_dir
cp "$program" "$work/nibunhou.exe"
cp "$input" "$work/input.txt"
cd "$work"
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null

# A console of its own, as a double-click gives it: the plot opens over it,
# and the answers typed into whatever window has the keyboard must reach
# the program.
if command -v xdotool >/dev/null; then
  timeout 40 wine start /wait nibunhou.exe >"$work/start.log" 2>&1 </dev/null &
  started_by_start=$!
  for _ in $(seq 100); do xdotool search --name "gnuplot graph" >/dev/null 2>&1 && break; sleep 0.2; done
  xdotool search --name "gnuplot graph" >/dev/null 2>&1 || fail "no plot window over the console"
  # The program hands the keyboard back within its wait, which ends at the
  # latest 5 s after the line was written, before the window appeared.
  sleep 6
  for word in $(cat "$input"); do
    xdotool type --delay 50 "$word"
    xdotool key Return
    sleep 0.3
  done
  wait $started_by_start
  status=$?
  echo "started in a console of its own, typed at: status $status"
  [ "$status" = 0 ] || fail "the typed answers did not reach the program (status $status, 124: it waited for ever)"
  close_plots "console of its own"
else
  echo "xdotool is missing: the console's keyboard is not checked"
fi

# A console of its own, maximized (a shortcut set to run maximized): the
# plot comes up inside it and must stay in sight over it after the wait,
# and the answers typed must reach the program. Where the pointer lies
# over the console, Wine's X driver leaves the keyboard in the plot's X
# window when the console gets the foreground back, though Wine reports
# the console in front; on Windows the keyboard follows the foreground. So
# the pointer waits off Wine's desktop (1240x980 on this 1280x1024 screen)
# for the row, and goes back after it.
if command -v xdotool >/dev/null && [ -n "$window_order" ]; then
  read -r pointer_x pointer_y < <(xdotool getmouselocation --shell | grep -E '^[XY]=' | cut -d= -f2 | tr '\n' ' ')
  xdotool mousemove 1279 1023
  timeout 40 wine start /max /wait nibunhou.exe >"$work/start_max.log" 2>&1 </dev/null &
  started_maximized=$!
  for _ in $(seq 100); do xdotool search --name "gnuplot graph" >/dev/null 2>&1 && break; sleep 0.2; done
  xdotool search --name "gnuplot graph" >/dev/null 2>&1 || fail "maximized console: no plot window over it"
  # The wait is over at the latest 5 s after the line was written.
  sleep 6
  windows=$("$wine_run" "$window_order" list | tr -d '\r')
  keyboard_in=$(xdotool getwindowfocus getwindowname 2>/dev/null)
  for word in $(cat "$input"); do
    xdotool type --delay 50 "$word"
    xdotool key Return
    sleep 0.3
  done
  wait $started_maximized
  status=$?
  # Top down: class, the rectangle, maximized or not, for the plot and the console.
  seen=$(echo "$windows" | awk -F'\t' '$1 == "wgnuplot_graphwindow" || ($1 == "WineConsoleClass" && $2 ~ /nibunhou/) {print $1, $3, $4}')
  echo "maximized console, after the wait, top down: $(echo "$seen" | paste -sd ';'); typed at: status $status"
  read -r _ plot_rect _ < <(echo "$seen" | grep '^wgnuplot_graphwindow')
  read -r _ console_rect console_state < <(echo "$seen" | grep '^WineConsoleClass')
  IFS=, read -r pl pt pr pb <<<"${plot_rect:-0,0,0,0}"
  IFS=, read -r cl ct cr cb <<<"${console_rect:-0,0,0,0}"
  if [ -z "${plot_rect:-}" ] || [ -z "${console_rect:-}" ]; then
    fail "maximized console: the plot or the console is not among the windows listed"
  elif [ "$console_state" != maximized ]; then
    fail "maximized console: the console was not maximized ($console_rect)"
  elif ! { [ "$pl" -ge "$cl" ] && [ "$pr" -le "$cr" ] && [ "$pt" -ge "$ct" ] && [ "$pb" -le "$cb" ]; }; then
    fail "maximized console: the plot ($plot_rect) does not lie inside the console ($console_rect)"
  else
    [ "$(echo "$seen" | cut -d' ' -f1 | tr '\n' ' ')" = "wgnuplot_graphwindow WineConsoleClass " ] ||
      fail "maximized console: the plot lies behind the console that holds it, hidden"
  fi
  [ "$status" = 0 ] || fail "maximized console: the typed answers did not reach the program" \
    "(status $status, 124: it waited for ever; the X keyboard was in \"$keyboard_in\")"
  close_plots "maximized console"
  xdotool mousemove "$pointer_x" "$pointer_y"
fi

# A reader of the output through a pipe sees its end when the program
# ends, while the plot stays.
started=$(date +%s)
timeout 30 wine nibunhou.exe <input.txt 2>"$work/pipe_error" | cat >"$work/pipe_output"
took=$(($(date +%s) - started))
echo "a reader through a pipe saw the end after ${took} s"
[ "$took" -le 10 ] || fail "the reader saw the end of the output after ${took} s: the plot held it"
cmp -s "$work/pipe_output" "$expected" || fail "the piped dialogue differs (see $work/pipe_output)"
[ -n "$(gnuplots)" ] || fail "no gnuplot is running after the piped run"
close_plots "piped run"

# A file the output went to can be deleted once the program has ended,
# while the plot stays.
rm -f "$work/out.txt"
timeout 30 wine cmd /c "nibunhou.exe <input.txt >out.txt & del out.txt & if exist out.txt (echo held) else (echo freed)" \
  >"$work/file_check" 2>&1 </dev/null
answer=$(tr -d '\r' <"$work/file_check" | tail -1)
echo "the output file after the run: $answer"
[ "$answer" = freed ] || fail "the output file could not be deleted after the run: the plot held it"
close_plots "output to a file"

# The calls Wine does not enforce, seen in its relay trace of the program:
# typed into a console that has had input (wineconsole, then the command),
# the foreground is locked before the plotter starts and let go when the
# program ends, the plot is placed without activation, and the foreground
# is handed back once a takeover, not in a retry loop.
if command -v xdotool >/dev/null; then
  wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /f \
    /d "user32.LockSetForegroundWindow;user32.SetForegroundWindow;user32.SetWindowPos;kernel32.CreateProcessA" \
    >/dev/null 2>&1 </dev/null
  # The program's own calls, in order, from the thread that started cmd.exe.
  program_calls() {
    local thread
    thread=$(grep -m1 'Call KERNEL32.CreateProcessA(.*cmd.exe' "$1" | cut -d: -f1)
    [ -n "$thread" ] || return 0
    grep -E "^$thread:Call (user32\.(LockSetForegroundWindow|SetForegroundWindow|SetWindowPos)|KERNEL32\.CreateProcessA)\(" "$1" |
      sed -E 's/^[0-9a-f]+:Call //; s/ ret=.*//'
  }
  # One console session: its commands typed in turn, then exit.
  console_session() {
    local log=$1
    shift
    WINEDEBUG=+relay timeout 60 wine wineconsole cmd >"$log" 2>&1 </dev/null &
    local session=$!
    sleep 4
    for line in "$@"; do
      case $line in
      wait:*) sleep "${line#wait:}" ;;
      prompt:*)
        # Until the program's first prompt is in the file its output goes to.
        for _ in $(seq 300); do grep -q "left number" "${line#prompt:}" 2>/dev/null && break; sleep 0.1; done ;;
      key:*) xdotool key "${line#key:}"; sleep 0.5 ;;
      *) xdotool type --delay 30 "$line"; xdotool key Return; sleep 0.5 ;;
      esac
    done
    sleep 2
    end_own_child "$session" 2>/dev/null
    wait "$session" 2>/dev/null
  }
  answers=()
  for word in $(cat "$input"); do answers+=("$word"); done

  # Without a plotter the typed answers reach the program, which ends; it
  # starts nothing and locks nothing, since no plot will come.
  rm -f missing_out.txt missing_status.txt
  console_session "$work/missing.relay" "dir" "set PATH=C:\windows\system32" "nibunhou.exe > missing_out.txt" \
    wait:2 "${answers[@]}" "echo %errorlevel% > missing_status.txt"
  locks=$(grep -c 'Call user32.LockSetForegroundWindow' "$work/missing.relay" || true)
  echo "relay trace, no plotter: $locks lock calls, errorlevel $(tr -d '\r ' <missing_status.txt 2>/dev/null)"
  [ "$locks" = 0 ] || fail "no plotter: the foreground was locked, with no plot to come"
  cmp -s missing_out.txt "$expected" || fail "no plotter, typed in a console: the dialogue differs (see $work/missing_out.txt)"

  # Ctrl+C at the first prompt, after a plotter that stays without a window
  # (the wait's bound), ends the program through the default handling,
  # which runs no atexit function: the control handler, on a thread of its
  # own, lets the lock go first. The program must not come back to its
  # prompt, where the next line would be read as an answer.
  if [ -n "$standin" ]; then
    mkdir -p "$work/ctrl_c"
    cp "$program" "$work/ctrl_c/nibunhou.exe"
    cp "$standin" "$work/ctrl_c/pgnuplot.exe"
    cd "$work/ctrl_c"
    rm -f ctrl_c_out.txt
    console_session "$work/ctrl_c.relay" "set PLOT_STANDIN=linger" "nibunhou.exe > ctrl_c_out.txt" \
      prompt:ctrl_c_out.txt wait:0.5 key:ctrl+c wait:1 "${answers[@]}"
    start_line=$(grep -n 'Call KERNEL32.CreateProcessA(.*cmd.exe' "$work/ctrl_c.relay" | head -1 | cut -d: -f1)
    unlocked=$(tail -n +"${start_line:-1}" "$work/ctrl_c.relay" | grep -c 'Call user32.LockSetForegroundWindow(0*2)' || true)
    echo "Ctrl+C at the first prompt: $unlocked unlocks after the plotter started (the handler's thread);" \
      "the program wrote: $(tr -d '\r' <ctrl_c_out.txt 2>/dev/null | tr '\n' '|')"
    [ -n "$start_line" ] && [ "$unlocked" -ge 1 ] || fail "Ctrl+C at the first prompt: the foreground lock was not let go"
    printf 'left number\r\n' >ctrl_c_expected.txt
    cmp -s ctrl_c_out.txt ctrl_c_expected.txt ||
      fail "Ctrl+C at the first prompt did not end the program: it read the answers typed after it"
    wineserver -k >/dev/null 2>&1
    wineserver -p >/dev/null 2>&1 </dev/null
    cd "$work"
  fi

  # The Z order as Wine keeps it, read back whatever has the keyboard: a
  # third window lies just behind the console, and a stand-in's window
  # opens over both as gnuplot's does. Once the first prompt is there, the
  # console lies above the plot, which lies above the third window (just
  # behind the console, not at the bottom), and the prompt came well
  # within the 5 s bound.
  if [ -n "$standin" ] && [ -n "$window_order" ]; then
    mkdir -p "$work/zorder"
    cp "$program" "$work/zorder/nibunhou.exe"
    cp "$standin" "$work/zorder/pgnuplot.exe"
    cp "$window_order" "$work/zorder/window_order.exe"
    cd "$work/zorder"
    rm -f out.txt
    timeout 60 wine wineconsole cmd >"$work/zorder.log" 2>&1 </dev/null &
    session=$!
    sleep 4
    # The stand-in's mode first: keys typed while the third window comes up
    # can go to it.
    xdotool type --delay 30 "set PLOT_STANDIN=window"; xdotool key Return; sleep 0.5
    xdotool type --delay 30 "start /b window_order.exe third"; xdotool key Return
    # The third window places itself behind the console in its first half
    # second; a loaded machine starts it later.
    for _ in $(seq 20); do
      sleep 0.5
      before=$("$wine_run" window_order.exe list | tr -d '\r' | cut -f1 | tr '\n' ' ')
      case $before in *"WineConsoleClass third_window "*) break ;; esac
    done
    xdotool type --delay 30 "nibunhou.exe > out.txt"; xdotool key Return
    asked=$(date +%s%N)
    for _ in $(seq 200); do grep -q "left number" out.txt 2>/dev/null && break; sleep 0.05; done
    prompt_ms=$((($(date +%s%N) - asked) / 1000000))
    after=$("$wine_run" window_order.exe list | tr -d '\r' | cut -f1 | tr '\n' ' ')
    echo "Z order before: $before; after the wait: $after; the first prompt after $prompt_ms ms"
    order=$(echo "$after" | tr ' ' '\n' | grep -E '^(WineConsoleClass|standin_plot|third_window)$' | tr '\n' ' ')
    [ "$(echo "$before" | tr ' ' '\n' | grep -E '^(WineConsoleClass|third_window)$' | tr '\n' ' ')" = "WineConsoleClass third_window " ] ||
      fail "Z order: the third window did not lie behind the console to begin with ($before)"
    [ "$order" = "WineConsoleClass standin_plot third_window " ] ||
      fail "Z order after the wait: want the console, the plot, the third window, top down; got $order"
    # From the command typed: Wine's start of the program, then the wait,
    # which a plot left over the console would hold to its bound, 5 s
    # after the line was written.
    [ "$prompt_ms" -le 4500 ] || fail "Z order: the first prompt came after $prompt_ms ms"
    for word in "${answers[@]}"; do xdotool type --delay 30 "$word"; xdotool key Return; sleep 0.3; done
    sleep 1
    end_own_child "$session" 2>/dev/null
    wait "$session" 2>/dev/null
    wineserver -k >/dev/null 2>&1
    wineserver -p >/dev/null 2>&1 </dev/null
    cd "$work"
  fi

  # With the real gnuplot: placement without activation, the hand-back at
  # most once a takeover. Wine reports the console as the foreground here
  # while X keeps the keyboard in the plot, whatever the program calls, so
  # what reached the program is reported, not required.
  rm -f plot_out.txt
  console_session "$work/plot.relay" "dir" "nibunhou.exe > plot_out.txt" wait:8 "${answers[@]}"
  calls=$(program_calls "$work/plot.relay")
  echo "relay trace, real gnuplot:"; echo "$calls" | sed 's/^/  /'
  first=$(echo "$calls" | grep -nE 'LockSetForegroundWindow\(0*1\)' | head -1 | cut -d: -f1)
  started_at=$(echo "$calls" | grep -n 'CreateProcessA' | head -1 | cut -d: -f1)
  [ -n "$first" ] && [ -n "$started_at" ] && [ "$first" -lt "$started_at" ] ||
    fail "real gnuplot: the foreground is not locked before the plotter starts"
  while read -r flags; do
    [ $((0x$flags & 0x4010)) -eq $((0x4010)) ] ||
      fail "real gnuplot: a placement with activation, or one that waits on the plot's thread (flags $flags)"
  done < <(echo "$calls" | grep 'SetWindowPos' | sed -E 's/.*,([0-9a-f]+)\)$/\1/')
  hand_backs=$(echo "$calls" | grep -c '^user32\.SetForegroundWindow' || true)
  echo "real gnuplot, typed in a console: $hand_backs hand-backs; the program wrote: $(tr -d '\r' <plot_out.txt 2>/dev/null | tr '\n' '|')"
  # gnuplot takes the foreground twice (as it makes its window and as it
  # draws); a retry loop would call every 20 ms of the wait.
  [ "$hand_backs" -le 4 ] || fail "real gnuplot: the foreground was handed back $hand_backs times, a retry loop"

  # Started as by a double-click and typed at early, while the plot comes
  # up; and two runs at once, each in a console of its own, typed at once
  # the plots are up. Reported with the program's calls: where Wine's own
  # focus handling sends the keys to a plot, the calls show what the
  # program did about it.
  "$wine_run" "$work/close-windows.exe" >/dev/null 2>&1
  WINEDEBUG=+relay timeout 40 wine start /wait nibunhou.exe >"$work/early.relay" 2>&1 </dev/null &
  early=$!
  sleep 1.5
  for word in "${answers[@]}"; do xdotool type --delay 50 "$word"; xdotool key Return; sleep 0.3; done
  wait $early
  echo "typed early in a console of its own: status $? (0: the answers reached the program); calls" \
    "$(program_calls "$work/early.relay" | sed -E 's/\(.*//' | tr '\n' ' ')"
  # A console of its own comes forward a moment after the program starts:
  # the program waits for it, and locks before the plotter starts.
  locked_first() {
    program_calls "$1" | sed -E 's/^user32\.LockSetForegroundWindow\(0*1\).*/lock1/; s/^KERNEL32\.CreateProcessA.*/start/' |
      grep -E '^(lock1|start)$' | head -2 | tr '\n' ' '
  }
  [ "$(locked_first "$work/early.relay")" = "lock1 start " ] ||
    fail "started in a console of its own: the foreground is not locked before the plotter starts"
  "$wine_run" "$work/close-windows.exe" >/dev/null 2>&1
  pids=()
  for run in 1 2; do
    WINEDEBUG=+relay timeout 40 wine start /wait nibunhou.exe >"$work/both$run.relay" 2>&1 </dev/null &
    pids+=($!)
    sleep 1
  done
  sleep 8
  for _ in 1 2; do
    for word in "${answers[@]}"; do xdotool type --delay 50 "$word"; xdotool key Return; sleep 0.3; done
    sleep 1
  done
  for run in 1 2; do
    wait "${pids[$((run - 1))]}"
    echo "two runs at once, run $run: status $? (0: the answers reached it); calls" \
      "$(program_calls "$work/both$run.relay" | sed -E 's/\(.*//' | tr '\n' ' ')"
    [ "$(locked_first "$work/both$run.relay")" = "lock1 start " ] ||
      fail "two runs at once, run $run, each in a console of its own: the foreground is not locked before the plotter starts"
  done
  "$wine_run" "$work/close-windows.exe" >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1 </dev/null

  # Stand-ins in the program's folder, found first as pgnuplot: one that
  # stays without a window (the bounded wait), one that shows its window
  # as gnuplot does, one that does so only after the first prompt, and
  # one whose window comes from a second process. The lock covers the
  # last two, which no wait sees; every run must lock before the plotter
  # starts, place without activation and let go at its end.
  if [ -n "$standin" ]; then
    mkdir -p "$work/standins"
    cp "$program" "$work/standins/nibunhou.exe"
    cp "$standin" "$work/standins/pgnuplot.exe"
    cd "$work/standins"
    for mode in stubborn window window_late window_elsewhere; do
      rm -f out.txt
      console_session "$work/$mode.relay" "set PLOT_STANDIN=$mode" "nibunhou.exe > out.txt" wait:8 "${answers[@]}"
      calls=$(program_calls "$work/$mode.relay")
      order=$(echo "$calls" | sed -E 's/^user32\.LockSetForegroundWindow\(0*([12])\)/lock\1/; s/^KERNEL32\.CreateProcessA.*/start/' |
              grep -E '^(lock1|lock2|start)$' | tr '\n' ' ')
      reached=no
      cmp -s out.txt "$expected" && reached=yes
      echo "stand-in $mode: calls $(echo "$calls" | sed -E 's/\(.*//' | tr '\n' ' '); the typed dialogue reached the program: $reached"
      case $order in
      "lock1 start lock2 ") ;;
      "lock1 start ") [ "$reached" = no ] || fail "stand-in $mode: the program ended without letting the foreground go" ;;
      *) fail "stand-in $mode: the foreground is not locked before the plotter starts ($order)" ;;
      esac
      while read -r flags; do
        [ -z "$flags" ] || [ $((0x$flags & 0x4010)) -eq $((0x4010)) ] ||
          fail "stand-in $mode: a placement with activation, or one that waits on the plot's thread ($flags)"
      done < <(echo "$calls" | grep 'SetWindowPos' | sed -E 's/.*,([0-9a-f]+)\)$/\1/')
      [ "$(echo "$calls" | grep -c '^user32\.SetForegroundWindow' || true)" -le 4 ] ||
        fail "stand-in $mode: the foreground was handed back in a loop"
      # Without a window in the wait the keys can only go to the console.
      [ "$mode" != stubborn ] || [ "$reached" = yes ] || fail "stand-in stubborn: the typed dialogue did not reach the program"
      wineserver -k >/dev/null 2>&1
      wineserver -p >/dev/null 2>&1 </dev/null
    done
    cd "$work"
  fi
  wineserver -k >/dev/null 2>&1
  wineserver -p >/dev/null 2>&1 </dev/null
else
  echo "xdotool is missing: the relay trace is not checked"
fi
exit $failed
