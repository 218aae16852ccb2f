// The plotting command as a process beside the program: started as a job
// of a shell, with the stand-in plotter on the search path, the program
// must leave the plot alone on Ctrl+C, go on as soon as the command has
// ended whatever its caller did with SIGCHLD, and sleep while it waits.
// The program's POSIX command pipe is built in too, with a desktop layer
// of the test's own, to see its slices of the desktop's wait.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plot/command_pipe.h"
#include "desktop/desktop_keyboard.h"
#include "dialogue_runner.h"
#include "own_children.h"

extern char** environ;

namespace {

// The desktop layer as the command pipe sees it: a desktop where one is
// made, and a wait that asks the pipe, slice by slice, whether the command
// has ended, noting each answer beside whether it had by then.
struct desktop_slice {
    bool said_ended;
    bool had_ended;
};
bool on_a_test_desktop = false;
unsigned test_slice_ms = 0;
pid_t waited_command = -1;
std::vector<desktop_slice> desktop_slices;

// Ended by now: reaped (by the pipe), or waiting to be. Looks without
// reaping.
bool command_has_ended(pid_t command)
{
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(command), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid == command;
}

} // namespace

bool desktop_keyboard_begin()
{
    return on_a_test_desktop;
}

char** desktop_keyboard_environment()
{
    return environ;
}

void desktop_keyboard_wait(pid_t session, bool (*ended)(unsigned slice_ms))
{
    waited_command = session;
    for (int slices = 0; slices < 8; ++slices) {
        const bool said = ended(test_slice_ms);
        desktop_slices.push_back({said, command_has_ended(session)});
        if (desktop_slices.back().said_ended || desktop_slices.back().had_ended)
            return;
    }
}

namespace {

const char* const program = NIBUNHOU_PROGRAM;
const char* const standin = NIBUNHOU_STANDIN_PLOTTER;
const std::string left = "left number\n";

struct job {
    pid_t pid = -1;
    int to = -1;    // the program's standard input
    int from = -1;  // its standard output
    std::string folder;
};

// A fresh folder with the stand-in installed as gnuplot, where it records.
std::string plotter_folder()
{
    mkdir(NIBUNHOU_WORK_ROOT, 0700);
    std::string name = NIBUNHOU_WORK_ROOT "/run-XXXXXX";
    if (mkdtemp(&name[0]) == nullptr)
        return "";
    const std::string folder = name;
    mkdir((folder + "/bin").c_str(), 0700);
    if (symlink(standin, (folder + "/bin/gnuplot").c_str()) != 0)
        return "";
    return folder;
}

// Starts the program in a process group of its own, as a shell starts a
// job, with the stand-in in mode (PLOT_STANDIN) as its plotter. This
// process is a child subreaper, so that a plotter left behind by the ended
// program becomes its own child, which it may end. j.pid is -1 when
// nothing was started.
job start_job(const char* mode, bool sigchld_ignored)
{
    job j;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    j.folder = plotter_folder();
    int in[2], out[2];
    if (j.folder.empty() || pipe(in) != 0 || pipe(out) != 0)
        return j;
    j.pid = fork();
    if (j.pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]})
            close(fd);
        return j;
    }
    if (j.pid == 0) {
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(open("/dev/null", O_WRONLY), 2);
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        if (chdir(j.folder.c_str()) != 0)
            _exit(127);
        setenv("PATH", (j.folder + "/bin:/usr/bin:/bin").c_str(), 1);
        setenv("HOME", j.folder.c_str(), 1);
        setenv("GNUTERM", "dumb", 1);
        setenv("PLOT_STANDIN", mode, 1);
        unsetenv("DISPLAY");
        signal(SIGCHLD, sigchld_ignored ? SIG_IGN : SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(j.pid, j.pid);  // so that the group exists before it is signalled
    close(in[0]);
    close(out[1]);
    j.to = in[1];
    j.from = out[0];
    return j;
}

// Types the answers, reads the rest and reaps the program, with its usage.
int finish(job& j, const std::string& answers, std::string& output, rusage& usage)
{
    if (!answers.empty() && write(j.to, answers.data(), answers.size()) < 0)
        ADD_FAILURE() << "could not type the answers";
    close(j.to);
    read_until(j.from, output, "", 10);
    close(j.from);
    int status = 0;
    wait4(j.pid, &status, 0, &usage);
    return status;
}

// The stand-in that stays notes its process id; 0 where it wrote none
// (it never started, or the program never ran it).
pid_t lingering_plotter(const job& j)
{
    return static_cast<pid_t>(std::atoi(file_contents(j.folder + "/gnuplot_pid").c_str()));
}

// Ends the stand-in that stayed. It runs under the shell that leads the
// plotting command's session and group; once the program that started the
// shell has been reaped, this subreaper has adopted the shell, and ends
// the group it leads.
void end_plotter(pid_t plotter)
{
    const pid_t group = getpgid(plotter);
    EXPECT_EQ(signal_own_group(group, SIGKILL), "") << "the plotter's group";
    if (group > 1)
        waitpid(group, nullptr, 0);
}

// Running, not only not yet reaped: a process ended by the signal stays a
// zombie until its new parent reaps it.
bool running(pid_t pid)
{
    const std::string stat = file_contents("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t after_name = stat.rfind(')');
    return after_name != std::string::npos && stat.compare(after_name, 3, ") Z") != 0;
}

double seconds_of(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

TEST(PlotterProcess, CtrlCEndsTheProgramButNotThePlot)
{
    job j = start_job("linger", false);
    ASSERT_GT(j.pid, 0) << "the program did not start";
    std::string output;
    ASSERT_TRUE(read_until(j.from, output, left, 10)) << output;
    const pid_t plotter = lingering_plotter(j);
    ASSERT_GT(plotter, 1) << "the stand-in plotter wrote no process id: it did not start";
    // The terminal sends Ctrl+C's SIGINT to the whole foreground job.
    ASSERT_EQ(signal_own_group(j.pid, SIGINT), "");
    rusage usage;
    const int status = finish(j, "", output, usage);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
    EXPECT_TRUE(running(plotter)) << "the plotter did not survive the program's interrupt";
    end_plotter(plotter);
}

// With SIGCHLD ignored the system reaps the command itself, and the wait
// must take the command's absence for its end, not wait out its bound.
TEST(PlotterProcess, TheWaitEndsWithTheCommandWhereSigchldIsIgnored)
{
    job j = start_job("", true);
    ASSERT_GT(j.pid, 0) << "the program did not start";
    const double started = seconds_now();
    std::string output;
    ASSERT_TRUE(read_until(j.from, output, left, 10)) << output;
    const double waited = seconds_now() - started;
    EXPECT_LT(waited, 2.5) << "the prompt came after the 5 s bound, not when the plotter ended";
    rusage usage;
    const int status = finish(j, "4\n5\nw\n", output, usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_EQ(file_contents(j.folder + "/gnuplot_input"), "plot x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10\n");
}

// The 5 s wait for a plotter that stays is spent asleep: a wait that spun
// would show seconds of processor time.
TEST(PlotterProcess, TheBoundedWaitSleeps)
{
    job j = start_job("linger", false);
    ASSERT_GT(j.pid, 0) << "the program did not start";
    std::string output;
    ASSERT_TRUE(read_until(j.from, output, left, 10)) << output;
    rusage usage;
    const int status = finish(j, "4\n5\nw\n", output, usage);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    const double busy = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    EXPECT_LT(busy, 1.0) << "processor time over a 5 s wait";
    const pid_t plotter = lingering_plotter(j);
    ASSERT_GT(plotter, 1) << "the stand-in plotter wrote no process id: the wait had nothing to wait for";
    end_plotter(plotter);
}

// On a desktop the wait asks the pipe each slice whether the command has
// ended, and ends once it has (with no plot up): a slice that misses an
// end that came within it makes the first prompt a slice late. This
// command ends once this process sleeps, which, once the command has
// started, it does only in a slice's wait for SIGCHLD: so it is running as
// the slice begins, ends within it, and that slice must say so. (A slice
// is at most 999 ms, and lasts here until the command has ended.)
TEST(PlotterProcess, OnADesktopTheSliceInWhichTheCommandEndsSeesIt)
{
    desktop_slices.clear();
    waited_command = -1;
    on_a_test_desktop = true;
    test_slice_ms = 900;
    std::FILE* pipe = command_pipe_open(
        "while read -r stat < /proc/$PPID/stat && state=${stat##*) } && [ \"${state%% *}\" != S ]; do :; done");
    on_a_test_desktop = false;
    ASSERT_NE(pipe, nullptr);
    const char line[] = "plot x\n";
    command_pipe_write_and_close(pipe, line, sizeof line - 1);
    ASSERT_GT(waited_command, 1) << "the desktop's wait was not asked";
    if (!command_has_ended(waited_command)) {
        ADD_FAILURE() << "the command had not ended after " << desktop_slices.size() << " slices";
        EXPECT_EQ(signal_own_child(waited_command, SIGKILL), "");
    }
    waitpid(waited_command, nullptr, 0);
    ASSERT_FALSE(desktop_slices.empty());
    for (std::size_t i = 0; i < desktop_slices.size(); ++i)
        EXPECT_TRUE(desktop_slices[i].said_ended || !desktop_slices[i].had_ended)
            << "slice " << i + 1 << " ended after the command, and said it had not";
    EXPECT_TRUE(desktop_slices.back().said_ended);
}

} // namespace
