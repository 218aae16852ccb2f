// The system's command pipe: the one place where platforms differ in how a
// command is started with a pipe to its standard input.
#ifndef NIBUNHOU_COMMAND_PIPE_H
#define NIBUNHOU_COMMAND_PIPE_H

#include <cstddef>
#include <cstdio>

// Starts command through the command interpreter (/bin/sh, or COMSPEC on
// Windows), writing to its standard input in text mode. Null when no pipe
// could be made. Only one pipe may be open at a time.
std::FILE* command_pipe_open(const char* command);

// Hands count bytes to the pipe, closes it and waits, for at most 5 s after
// the write: on POSIX systems until the command has ended; on Windows until
// it has ended, or has taken its input and shows its window (which stays
// after this program), keeping the keyboard with the console. Failures are
// ignored, and a command that has already ended does not end this program.
void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count);

#endif
