// Elsewhere the command interpreter finds gnuplot on PATH, where every
// package puts it.
#include "plot/plotter_search.h"

const char* plotting_command(const char* configured, bool)
{
    return configured;
}
