// The command pipe on POSIX systems: /bin/sh -c COMMAND with a pipe to its
// standard input, as popen starts it, but with its standard output kept
// apart, in a session of its own, waited for only so long, and with
// SIGPIPE held off around the write and the wait.
#include "plot/command_pipe.h"
#include "desktop/desktop_keyboard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The one started command, until its pipe is closed.
pid_t command_pid = -1;
// Whether the wait keeps the keyboard with the terminal's window.
bool on_a_desktop = false;

// However the plotter behaves, the dialogue goes on at most 5 s after the
// line was written: a plotter that never reads, or that stays (gnuplot-qt
// without a display does, for a minute), then runs on by itself. The wait
// is counted in slices rather than read from a clock: a slice cut short
// by the command's end is the last one.
constexpr long slice_ns = 50 * 1000000L;
constexpr int wait_bound_slices = 100;

sigset_t only(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    return set;
}

// Until the command has ended, or the bound. SIGCHLD is blocked by the
// caller, so its end wakes the wait at once; where the caller has SIGCHLD
// ignored no signal comes, the system reaps the command itself, and the
// next slice finds it gone.
void wait_for_command()
{
    const sigset_t child_ended = only(SIGCHLD);
    const timespec slice{0, slice_ns};
    for (int slices = 0; slices < wait_bound_slices; ++slices) {
        int status;
        if (waitpid(command_pid, &status, WNOHANG) != 0)
            return;  // ended, or already reaped where SIGCHLD is ignored
        sigtimedwait(&child_ended, nullptr, &slice);
    }
}

// One slice of the desktop's wait: whether the command has ended, waiting
// for its end for at most slice_ms.
bool command_ended_within(unsigned slice_ms)
{
    // Once the command has been reaped no SIGCHLD comes: the wait then
    // sleeps the whole slice.
    int status;
    const bool ended_before = waitpid(command_pid, &status, WNOHANG) != 0;
    const sigset_t child_ended = only(SIGCHLD);
    const timespec slice{0, static_cast<long>(slice_ms) * 1000000L};
    sigtimedwait(&child_ended, nullptr, &slice);
    return ended_before || waitpid(command_pid, &status, WNOHANG) != 0;
}

// A descriptor of the pipe must not be one of the standard three: the
// command's own would take its place (a program started with standard
// input closed gets 0 from pipe()). Moves it above them, keeping it out
// of the command.
bool above_standard(int& fd)
{
    if (fd > 2)
        return true;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    fd = moved;
    return fd >= 0;
}

} // namespace

// The command gets the read end as its standard input, /dev/null as its
// standard output, which belongs to the dialogue alone (a plotter that
// stays would hold a reader of it until the plotter ends), this program's
// standard error for the shell's and the plotter's messages, and this
// program's signal state as it is here, before SIGPIPE is held off. It
// starts a session of its own, so that the terminal's Ctrl+C, and its
// closing, end this program but not the plot window.
std::FILE* command_pipe_open(const char* command)
{
    int ends[2];
    if (pipe(ends) != 0)
        return nullptr;
    if (!above_standard(ends[0]) || !above_standard(ends[1])) {
        for (int fd : ends)
            if (fd >= 0)
                close(fd);
        return nullptr;
    }
    on_a_desktop = desktop_keyboard_begin();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char shell[] = "sh", dash_c[] = "-c";
    char* const argv[] = {shell, dash_c, const_cast<char*>(command), nullptr};
    const bool started =
        posix_spawn(&command_pid, "/bin/sh", &actions, &attributes, argv, desktop_keyboard_environment()) == 0;
    posix_spawnattr_destroy(&attributes);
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
    if (on_a_desktop)
        desktop_keyboard_wait(command_pid, command_ended_within);
    else
        wait_for_command();
    on_a_desktop = false;
    const sigset_t pipe_only = only(SIGPIPE);
    const timespec no_wait{0, 0};
    sigtimedwait(&pipe_only, nullptr, &no_wait);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    command_pid = -1;
}
