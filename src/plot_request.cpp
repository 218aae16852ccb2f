// The plot request: hands the polynomial to gnuplot through a command pipe.
#include <string>

#include "command_pipe.h"
#include "plot_command.h"
#include "polynomial.h"
#include "routines.h"

int gnuyobidasi()
{
    // One gnuplot command line and nothing else: no terminating zero.
    const std::string line = std::string("plot ") + plot_expression + "\n";
    std::FILE* pipe = command_pipe_open(plot_command);
    if (pipe != nullptr)
        command_pipe_write_and_close(pipe, line.data(), line.size());
    return 0;
}
