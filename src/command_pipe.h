// The system's command pipe: the one place where platforms differ in how a
// command is started with a pipe to its standard input.
#ifndef NIBUNHOU_COMMAND_PIPE_H
#define NIBUNHOU_COMMAND_PIPE_H

#include <cstddef>
#include <cstdio>

// Starts command through the command interpreter, writing to its standard
// input in text mode. Null when no pipe could be made.
std::FILE* command_pipe_open(const char* command);

// Hands count bytes to the pipe and closes it, waiting for the command to
// end. Failures are ignored, and a command that has already ended does not
// end this program.
void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count);

#endif
