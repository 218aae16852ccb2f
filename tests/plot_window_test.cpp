// The plot a person sees: the built program with Debian's real gnuplot and
// a real X server (Xvfb). It answers 4, 5 and a word, then checks that the
// dialogue is the usual one, that a gnuplot window is still mapped after the
// program has ended, and that a screenshot of it shows the curve.
//
//   plot_window_test PROGRAM INPUT_FILE EXPECTED_OUTPUT_FILE WORK_DIR
//   plot_window_test --benchmark RUNS PROGRAM WORK_DIR
//
// The driver is a child subreaper: the gnuplot process that keeps the window
// forks away from the pipe, and is re-parented here, so that this driver
// can end exactly the processes it started, by pid.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "dialogue_runner.h"
#include "own_children.h"
#include "screenshot.h"

namespace {

constexpr int skip_status = 77;
const char* const window_name = "\"Gnuplot (window id : 0)\"";

bool on_path(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

void sleep_seconds(double seconds)
{
    const timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    nanosleep(&t, nullptr);
}

// Children of this process, started by it or re-parented to it.
std::vector<pid_t> children()
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    const pid_t self = getpid();
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        const std::string stat = file_contents("/proc/" + std::string(entry->d_name) + "/stat");
        const std::size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + after_name + 1, " %c %d", &state, &parent) == 2 && parent == self)
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// Signals an own child, or says why it did not. False when it did not.
bool signal_child(pid_t pid, int signal)
{
    const std::string refused = signal_own_child(pid, signal);
    if (!refused.empty())
        std::printf("FAIL: %s\n", refused.c_str());
    return refused.empty();
}

// Ends the given children, by pid, and reaps them.
void end_processes(const std::vector<pid_t>& pids)
{
    std::vector<pid_t> signalled;
    for (pid_t pid : pids)
        if (signal_child(pid, SIGTERM))
            signalled.push_back(pid);
    const double deadline = seconds_now() + 5;
    for (pid_t pid : signalled) {
        while (waitpid(pid, nullptr, WNOHANG) == 0 && seconds_now() < deadline)
            sleep_seconds(0.01);
        if (waitpid(pid, nullptr, WNOHANG) == 0 && signal_child(pid, SIGKILL))
            waitpid(pid, nullptr, 0);
    }
}

// Ends every survivor except the X server.
void end_survivors(pid_t keep)
{
    std::vector<pid_t> pids = children();
    pids.erase(std::remove(pids.begin(), pids.end(), keep), pids.end());
    end_processes(pids);
}

// Starts Xvfb on a display number it chooses itself; returns its pid.
pid_t start_x_server(std::string& display)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return -1;
    }
    if (pid == 0) {
        close(pipe_ends[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(pipe_ends[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    char number[32] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
        const ssize_t n = read(pipe_ends[0], number + got, sizeof number - 1 - got);
        if (n <= 0 || std::memchr(number, '\n', got + static_cast<std::size_t>(n)) != nullptr) {
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(pipe_ends[0]);
    const int display_number = std::atoi(number);
    if (got == 0)
        return -1;
    display = ":" + std::to_string(display_number);
    return pid;
}

// The environment of every run: the display, an empty HOME so that no
// user's setting picks the terminal, and no GNUTERM.
void enter_display(const std::string& display, const std::string& home)
{
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    unsetenv("GNUTERM");
}

std::string output_of(const std::string& command)
{
    std::string text;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            text.append(buffer, n);
        pclose(p);
    }
    return text;
}

// The id of the mapped gnuplot window, or "" once the time is up.
std::string wait_for_window(double seconds)
{
    const double deadline = seconds_now() + seconds;
    do {
        const std::string tree = output_of("xwininfo -root -tree 2>/dev/null");
        const std::size_t at = tree.find(window_name);
        if (at != std::string::npos) {
            const std::size_t line = tree.rfind('\n', at);
            const std::size_t start = tree.find("0x", line == std::string::npos ? 0 : line);
            const std::size_t end = tree.find(' ', start);
            const std::string id = tree.substr(start, end - start);
            if (output_of("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos)
                return id;
        }
        sleep_seconds(0.1);
    } while (seconds_now() < deadline);
    return "";
}

struct run {
    int status = -1;
    double first_prompt_seconds = -1;
};

// Runs the program with the input file on its standard input and its
// output into output_path, noting when the first prompt arrived.
run run_timed(const std::string& program, const std::string& input_path, const std::string& output_path)
{
    run r;
    int out[2];
    if (pipe(out) != 0)
        return r;
    const double started = seconds_now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::printf("FAIL: could not start the program: fork failed\n");
        close(out[0]);
        close(out[1]);
        return r;
    }
    if (pid == 0) {
        dup2(open(input_path.c_str(), O_RDONLY), 0);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(n));
        if (r.first_prompt_seconds < 0 && output.find('\n') != std::string::npos)
            r.first_prompt_seconds = seconds_now() - started;
    }
    close(out[0]);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    if (std::FILE* f = std::fopen(output_path.c_str(), "wb")) {
        std::fwrite(output.data(), 1, output.size(), f);
        std::fclose(f);
    }
    return r;
}

int check(const std::string& program, const std::string& input_path, const std::string& expected_path,
          const std::string& work, pid_t x_server)
{
    const run r = run_timed(program, input_path, work + "/output");
    int failures = 0;
    const std::string expected = file_contents(expected_path);
    if (file_contents(work + "/output") != expected) {
        std::printf("FAIL: the dialogue differs from the stand-in runs' (see %s/output)\n", work.c_str());
        ++failures;
    }
    if (r.status != 0) {
        std::printf("FAIL: exit status %d, want 0\n", r.status);
        ++failures;
    }
    // The program has ended; the window must still be there.
    const std::string id = wait_for_window(15);
    if (id.empty()) {
        std::printf("FAIL: no mapped gnuplot window %s after the program ended\n", window_name);
        end_survivors(x_server);
        return 1;
    }
    // Give gnuplot time to draw, then look at what it drew.
    double share = 0;
    for (int attempt = 0; attempt < 20 && share < 0.5; ++attempt) {
        sleep_seconds(0.25);
        std::system(("import -window " + id + " -depth 8 ppm:" + work + "/plot.ppm").c_str());
        share = columns_with_curve(read_ppm(work + "/plot.ppm"));
    }
    std::system(("import -window " + id + " " + work + "/plot.png").c_str());
    std::printf("window %s: the curve's colour in %.0f%% of the columns (screenshot %s/plot.png)\n",
                id.c_str(), share * 100, work.c_str());
    if (share < 0.5) {
        std::printf("FAIL: the screenshot does not show the curve across the plot\n");
        ++failures;
    }
    end_survivors(x_server);
    return failures == 0 ? 0 : 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// How long the plot request holds up the first prompt, against handing the
// same line to gnuplot directly through a pipe.
int benchmark(int runs, const std::string& program, const std::string& work, pid_t x_server)
{
    const std::string empty_input = work + "/empty_input";
    std::fclose(std::fopen(empty_input.c_str(), "w"));
    std::vector<double> program_times, direct_times;
    const char line[] = "plot x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10\n";
    for (int i = 0; i < runs; ++i) {
        program_times.push_back(run_timed(program, empty_input, work + "/output").first_prompt_seconds);
        end_survivors(x_server);
        const double started = seconds_now();
        if (std::FILE* p = popen("gnuplot -persist", "w")) {
            std::fwrite(line, 1, sizeof line - 1, p);
            pclose(p);
        }
        direct_times.push_back(seconds_now() - started);
        end_survivors(x_server);
    }
    const double program_median = median(program_times), direct_median = median(direct_times);
    std::printf("first prompt after (median of %d): %.3f s\n", runs, program_median);
    std::printf("gnuplot -persist through a pipe directly (median of %d): %.3f s\n", runs, direct_median);
    std::printf("ratio: %.2f\n", direct_median > 0 ? program_median / direct_median : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool benchmarking = argc == 5 && std::strcmp(argv[1], "--benchmark") == 0;
    if (argc != 5) {
        std::fprintf(stderr, "usage: plot_window_test PROGRAM INPUT EXPECTED WORK_DIR\n"
                             "       plot_window_test --benchmark RUNS PROGRAM WORK_DIR\n");
        return 2;
    }
    if (!on_path("Xvfb") || !on_path("gnuplot") || !on_path("xwininfo") || !on_path("import")) {
        std::printf("SKIPPED: needs Xvfb, gnuplot, xwininfo and import (xvfb, gnuplot-x11, x11-utils, imagemagick)\n");
        return skip_status;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const std::string work = argv[4];
    mkdir(work.c_str(), 0755);
    const std::string home = work + "/home";
    mkdir(home.c_str(), 0755);

    std::string display;
    const pid_t x_server = start_x_server(display);
    if (x_server < 0) {
        std::printf("FAIL: Xvfb did not start\n");
        return 1;
    }
    enter_display(display, home);
    const int result = benchmarking ? benchmark(std::atoi(argv[2]), argv[3], work, x_server)
                                    : check(argv[1], argv[2], argv[3], work, x_server);
    end_processes({x_server});
    end_survivors(-1);
    return result;
}
