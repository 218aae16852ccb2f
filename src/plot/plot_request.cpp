// The plot request: hands the polynomial to gnuplot through a command pipe.
#include <cstdio>

#include "plot/command_pipe.h"
#include "plot_command.h"
#include "plot/plotter_search.h"
#include "solve/polynomial.h"
#include "dialogue/routines.h"

namespace {

constexpr char command_word[] = "plot ";

// "plot ", the expression and a line feed; the sizes count one terminator
// each, which the line and its own terminator use.
constexpr std::size_t line_length = sizeof command_word - 1 + sizeof plot_expression - 1 + 1;

// The line, put together when the program is built.
struct plot_line {
    char bytes[line_length + 1];
};

constexpr plot_line make_plot_line()
{
    plot_line line{};
    std::size_t n = 0;
    for (std::size_t i = 0; command_word[i] != '\0'; ++i)
        line.bytes[n++] = command_word[i];
    for (std::size_t i = 0; plot_expression[i] != '\0'; ++i)
        line.bytes[n++] = plot_expression[i];
    line.bytes[n++] = '\n';
    line.bytes[n] = '\0';
    return line;
}

constexpr plot_line the_plot_line = make_plot_line();
static_assert(the_plot_line.bytes[line_length - 1] == '\n' && the_plot_line.bytes[line_length] == '\0',
              "the line is the command word, the expression and one line feed");

} // namespace

int gnuyobidasi()
{
    const char* command = plotting_command(plot_command, plot_command_is_default);
    std::FILE* pipe = command != nullptr ? command_pipe_open(command) : nullptr;
    if (pipe != nullptr)
        command_pipe_write_and_close(pipe, the_plot_line.bytes, line_length);  // no terminating zero
    return 0;
}
