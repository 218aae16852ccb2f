// The command pipe on Windows.
#include "command_pipe.h"

#include <stdio.h>

// The Windows runtime's command pipe: cmd.exe /c COMMAND, text mode. A
// write to a command that has ended fails with an error; no signal comes.
std::FILE* command_pipe_open(const char* command)
{
    return _popen(command, "w");
}

void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count)
{
    std::fwrite(bytes, 1, count, pipe);
    _pclose(pipe);
}
