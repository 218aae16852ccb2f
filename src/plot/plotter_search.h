// The plotting command the plot request starts: the one configured when
// the program was built, or, on Windows, where that is the default command
// and cmd.exe would find no gnuplot, the gnuplot.exe that gnuplot's
// installer put elsewhere.
#ifndef NIBUNHOU_PLOTTER_SEARCH_H
#define NIBUNHOU_PLOTTER_SEARCH_H

// Null where there is nothing to start; a line on standard error then says
// why.
const char* plotting_command(const char* configured, bool configured_is_default);

#endif
