#!/bin/sh
# The plotting command's stand-in on POSIX systems (standin_plotter.cpp is
# the Windows one, with the same modes), linked in as gnuplot: records its
# arguments, its signal state and every byte it reads in the current
# folder, under its own name (gnuplot_args, gnuplot_signals, gnuplot_input,
# then gnuplot_done). PLOT_STANDIN changes it:
#   deaf      exits at once without reading
#   late      reads, and ends a second later
#   linger    reads, notes its process id, then stays for a minute, as a
#             plotter does that keeps its window or waits for a display
#   stubborn  notes its process id and stays for a minute without reading
name=$(basename "$0")
case ${PLOT_STANDIN:-} in
deaf) exit 0 ;;
stubborn) echo $$ >"${name}_pid"; exec sleep 60 ;;
esac
printf '%s\n' "$#" "$@" >"${name}_args"
grep '^Sig[BI]' /proc/self/status >"${name}_signals"
cat >"${name}_input"
case ${PLOT_STANDIN:-} in
late) sleep 1 ;;
linger) echo $$ >"${name}_pid"; : >"${name}_done"; exec sleep 60 ;;
esac
: >"${name}_done"
