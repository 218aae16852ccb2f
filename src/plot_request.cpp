// The plot request: hands the polynomial to gnuplot through a command pipe.
#include <cstdio>

#include "command_pipe.h"
#include "plot_command.h"
#include "polynomial.h"
#include "routines.h"

namespace {

constexpr char command_word[] = "plot ";

// "plot ", the expression and a line feed; the sizes count one terminator
// each, which the line and its own terminator use.
constexpr std::size_t line_length = sizeof command_word - 1 + sizeof plot_expression - 1 + 1;

} // namespace

int gnuyobidasi()
{
    char line[line_length + 1];
    std::snprintf(line, sizeof line, "%s%s\n", command_word, plot_expression);
    std::FILE* pipe = command_pipe_open(plot_command);
    if (pipe != nullptr)
        command_pipe_write_and_close(pipe, line, line_length);  // no terminating zero
    return 0;
}
