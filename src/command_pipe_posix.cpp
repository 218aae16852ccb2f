// The command pipe on POSIX systems: popen, with SIGPIPE held off around
// the write and the close.
#include "command_pipe.h"

#include <signal.h>
#include <stdio.h>
#include <time.h>

std::FILE* command_pipe_open(const char* command)
{
    return popen(command, "w");
}

namespace {

// A write to a command that has already ended raises SIGPIPE, whose default
// action would end the program. It is blocked only around the write and the
// close: a mask or an ignore set before popen would reach the command too.
sigset_t only_sigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

sigset_t block_sigpipe()
{
    const sigset_t pipe_only = only_sigpipe();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &pipe_only, &before);
    return before;
}

// Takes back a SIGPIPE that the write left pending, then restores the mask.
void drop_sigpipe_and_unblock(const sigset_t& before)
{
    const sigset_t pipe_only = only_sigpipe();
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_only, nullptr, &no_wait);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count)
{
    const sigset_t before = block_sigpipe();
    std::fwrite(bytes, 1, count, pipe);
    pclose(pipe);
    drop_sigpipe_and_unblock(before);
}
