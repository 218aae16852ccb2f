// The command pipe on POSIX systems: /bin/sh -c COMMAND with a pipe to its
// standard input, as popen starts it, but waited for only so long, with
// SIGPIPE held off around the write and the wait.
#include "command_pipe.h"

#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// The one started command, until its pipe is closed.
pid_t command_pid = -1;

// However the plotter behaves, the dialogue goes on this long after the
// line was written: a plotter that never reads, or that stays (gnuplot-qt
// without a display does, for a minute), then runs on by itself.
constexpr long wait_bound_ms = 5000;

sigset_t only(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

long milliseconds_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Until the command has ended, or the bound. SIGCHLD is blocked by the
// caller, so its end wakes the wait at once; slices of 50 ms keep it going
// where the caller has SIGCHLD ignored, which sends no signal.
void wait_for_command()
{
    const sigset_t child_ended = only(SIGCHLD);
    const long deadline = milliseconds_now() + wait_bound_ms;
    for (;;) {
        int status;
        if (waitpid(command_pid, &status, WNOHANG) != 0)
            return;  // ended, or already reaped where SIGCHLD is ignored
        const long left = deadline - milliseconds_now();
        if (left <= 0)
            return;
        const long slice = left < 50 ? left : 50;
        const timespec wait{0, slice * 1000000};
        sigtimedwait(&child_ended, nullptr, &wait);
    }
}

} // namespace

std::FILE* command_pipe_open(const char* command)
{
    int ends[2];
    if (pipe(ends) != 0)
        return nullptr;
    // The command gets the read end as its standard input and this
    // program's signal state as it is here, before SIGPIPE is held off.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    char shell[] = "sh", dash_c[] = "-c";
    char* const argv[] = {shell, dash_c, const_cast<char*>(command), nullptr};
    const bool started = posix_spawn(&command_pid, "/bin/sh", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    std::FILE* pipe = started ? fdopen(ends[1], "w") : nullptr;
    if (pipe == nullptr) {
        close(ends[1]);
        command_pid = -1;
    }
    return pipe;
}

// A write to a command that has already ended raises SIGPIPE, whose default
// action would end the program. It is blocked only around the write, the
// close and the wait (with SIGCHLD, for the wait): a mask or an ignore set
// before the command started would reach the command too. A SIGPIPE left
// pending is taken back, and the mask put back as it was.
void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count)
{
    sigset_t held = only(SIGPIPE), before;
    sigaddset(&held, SIGCHLD);
    sigprocmask(SIG_BLOCK, &held, &before);
    std::fwrite(bytes, 1, count, pipe);
    std::fclose(pipe);
    wait_for_command();
    const sigset_t pipe_only = only(SIGPIPE);
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_only, nullptr, &no_wait);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    command_pid = -1;
}
