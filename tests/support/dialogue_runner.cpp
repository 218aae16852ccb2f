/*
 * Starts the built program as a child process, captures what it prints and how it ends, and judges
 * the result. One route feeds it a prepared file and collects output in another, so neither side
 * waits on the other; the second talks over two pipes, sending an answer only after its prompt has
 * arrived. Both go through the same exec step, which fixes descriptors, environment and signals,
 * and both kill a child that outlasts its deadline. The last part checks a file-fed run's text and
 * exit status against the dialogue's fixed frame.
 */
#include "dialogue_runner.h"

#include "own_children.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Returns the path of a new file holding contents, or "" when none could be created. The file
// stays on disk: the caller unlinks it.
std::string temporary_file(const std::string& contents)
{
    char name[] = "/tmp/nibunhou-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return "";
    // One write may take only part: if 4096 of 10000 bytes go out, the next pass starts at 4096
    // with 5904 left.
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return name;
}

// The program starts as from a shell: SIGPIPE at its default and no signal
// blocked (or SIGPIPE alone, when asked), whatever this process has done
// with them.
void default_signals(bool sigpipe_blocked)
{
    // An ignored signal stays ignored across exec, and converse ignores SIGPIPE in this process,
    // so the default has to be set explicitly.
    signal(SIGPIPE, SIG_DFL);
    sigset_t mask;
    sigemptyset(&mask);
    if (sigpipe_blocked)
        sigaddset(&mask, SIGPIPE);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// The environment of every run: no plotting command on the search path, no
// user's gnuplot settings, no display.
void plotless_environment()
{
    setenv("PATH", "/nonexistent", 1);
    setenv("HOME", "/nonexistent", 1);
    setenv("GNUTERM", "dumb", 1);
    unsetenv("DISPLAY");
}

// Closing from 3 up also drops the child's copies of converse's pipe ends. If the program kept the
// write end of its own input, it would never see end of input there.
[[noreturn]] void exec_program(const std::string& program, bool sigpipe_blocked = false)
{
    // Nothing else of this process reaches the program (a fuzzer's
    // descriptors among them).
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    plotless_environment();
    default_signals(sigpipe_blocked);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit leaves the stdio buffers copied by fork unflushed, so
    // the parent's pending text is not written twice.
    _exit(127);
}

// In the child: stream 0 or 1 as the run wants it, then the program.
[[noreturn]] void start(const std::string& program, const std::string& input_path,
                        const std::string& output_path, const run_options& options)
{
    if (options.input == stream_state::closed)
        close(0);
    else
        dup2(open(input_path.c_str(), O_RDONLY), 0);
    if (options.output == stream_state::closed)
        close(1);
    else if (options.output == stream_state::full)
        dup2(open("/dev/full", O_WRONLY), 1);
    else if (options.output == stream_state::broken_pipe) {
        int ends[2];
        if (pipe(ends) == 0) {
            // With the reader gone before the program starts, its first write raises SIGPIPE, or
            // fails with EPIPE when that signal is blocked.
            close(ends[0]);
            dup2(ends[1], 1);
        }
    } else
        dup2(open(output_path.c_str(), O_WRONLY | O_TRUNC), 1);
    dup2(open("/dev/null", O_WRONLY), 2);
    // Set in the child, so this process keeps its own limit; the limit survives exec.
    if (options.address_space_limit != 0) {
        const rlimit limit{options.address_space_limit, options.address_space_limit};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(127);
    }
    exec_program(program, options.sigpipe_blocked);
}

bool ends_with(const std::string& text, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Reads what the program writes until the output ends with want (or, with
// want empty, until the end of output); false when the time runs out first.
bool read_until(int fd, std::string& output, const std::string& want, double seconds)
{
    const double deadline = seconds_now() + seconds;
    // Tested before reading: output that already ends with want succeeds without touching fd.
    while (want.empty() || !ends_with(output, want)) {
        const double left = deadline - seconds_now();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        // The added millisecond rounds up: with 0.0004 s left the cast gives 0, and poll would
        // spin instead of waiting. A timeout or an interrupted poll goes back to the deadline
        // check.
        if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of output is success only when that was what the caller waited for; before a prompt
        // it means the prompt can no longer come.
        if (n <= 0)
            return want.empty();
        output.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

double seconds_now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

run_result run_program(const std::string& program, const std::string& input,
                       const run_options& options)
{
    run_result r;
    const std::string input_path = temporary_file(input);
    const std::string output_path = temporary_file("");
    // SIGCHLD is waited for, not handled: blocked, it stays pending.
    sigset_t child_ended, before;
    sigemptyset(&child_ended);
    sigaddset(&child_ended, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_ended, &before);
    const pid_t child = fork();
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        start(program, input_path, output_path, options);
    }
    int wait_status = 0;
    if (child < 0)
        r.failure = std::string("could not start the program: fork failed: ") + std::strerror(errno);
    const double deadline = seconds_now() + options.timeout_seconds;
    // The test on child matters after a failed fork: waitpid with -1 would reap any child of this
    // process.
    while (child > 0 && waitpid(child, &wait_status, WNOHANG) == 0) {
        if (seconds_now() >= deadline) {
            r.timed_out = true;
            r.failure = signal_own_child(child, SIGKILL);
            // The blocking wait follows only an accepted kill; otherwise it could last as long as
            // the program does.
            if (r.failure.empty())
                waitpid(child, &wait_status, 0);
            break;
        }
        // A child's end cuts the 50 ms short. Whatever wakes the wait, waitpid decides whether
        // this child has ended.
        const timespec slice{0, 50000000};
        sigtimedwait(&child_ended, nullptr, &slice);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    // wait_status starts at 0, which would read as a normal exit with status 0, so it counts only
    // for a child that ended by itself.
    const bool ended = child > 0 && !r.timed_out;
    if (ended && WIFEXITED(wait_status))
        r.status = WEXITSTATUS(wait_status);
    if (ended && WIFSIGNALED(wait_status))
        r.signal = WTERMSIG(wait_status);
    r.output = file_contents(output_path);
    unlink(input_path.c_str());
    unlink(output_path.c_str());
    return r;
}

conversation_result converse(const std::string& program, const std::vector<turn>& turns,
                             int seconds_per_turn)
{
    conversation_result r;
    int to_program[2], from_program[2];
    if (pipe(to_program) != 0 || pipe(from_program) != 0) {
        r.failure = "no pipes";
        return r;
    }
    const pid_t child = fork();
    if (child < 0) {
        r.failure = std::string("could not start the program: fork failed: ") + std::strerror(errno);
        for (int fd : {to_program[0], to_program[1], from_program[0], from_program[1]})
            close(fd);
        return r;
    }
    if (child == 0) {
        dup2(to_program[0], 0);
        dup2(from_program[1], 1);
        dup2(open("/dev/null", O_WRONLY), 2);
        exec_program(program);
    }
    close(to_program[0]);
    // While this process held a write end, reading would never reach end of output.
    close(from_program[1]);
    // An answer to a program that has already ended must not end the test.
    const auto previous = signal(SIGPIPE, SIG_IGN);
    for (const turn& t : turns) {
        if (!read_until(from_program[0], r.output, t.prompt, seconds_per_turn)) {
            r.failure = "no \"" + t.prompt + "\" within " + std::to_string(seconds_per_turn) + " s";
            break;
        }
        // A failed write leaves failure empty: the program may have ended early by design, and its
        // remaining output and status are still collected.
        if (write(to_program[1], t.answer.data(), t.answer.size()) < 0)
            break;
    }
    // Must precede the wait for the end: a program still reading gets end of input here.
    close(to_program[1]);
    if (r.failure.empty() && !read_until(from_program[0], r.output, "", seconds_per_turn))
        r.failure = "the program did not end within " + std::to_string(seconds_per_turn) + " s";
    close(from_program[0]);
    // A program still running after its time is ended here.
    int wait_status = 0;
    if (waitpid(child, &wait_status, WNOHANG) == 0) {
        const std::string refused = signal_own_child(child, SIGKILL);
        if (!refused.empty() && r.failure.empty())
            r.failure = refused;
        if (refused.empty())
            waitpid(child, &wait_status, 0);
    }
    if (r.failure.empty() && WIFEXITED(wait_status))
        r.status = WEXITSTATUS(wait_status);
    signal(SIGPIPE, previous);
    return r;
}

namespace {

const std::string closing_line = "end, input moji-key and enter-key, wo osite kudasai\n";
const std::string echo_start = "syuuryou simasu, input key ";

// The last line before the closing prompt says how the run ended.
std::string outcome_violation(const std::string& before, int status)
{
    // Starts at size - 2 to skip the final newline: in "a\nkai 4\n", 8 bytes, the search from 6
    // finds the newline at 1, and last is "kai 4\n".
    const std::size_t last_line = before.rfind('\n', before.size() >= 2 ? before.size() - 2 : 0);
    const std::string last = last_line == std::string::npos ? before : before.substr(last_line + 1);
    const bool asked_both = before.find("right number\n") != std::string::npos;
    switch (status) {
    case 2:
        return ends_with(before, "nyuuryoku ga owarimasita\n") ? "" : "status 2 without the end-of-input line";
    case 1:
        return asked_both && ends_with(before, "not syusoku\n") ? "" : "status 1 without \"not syusoku\"";
    case 0:
        if (!asked_both)
            return "status 0 although the right bound was never asked for";
        if (ends_with(before, "error ,han-i wo minaosite kudasai \n\n") || last.compare(0, 4, "kai ") == 0
            || before.find("kai ha ") != std::string::npos)
            return "";
        return "status 0 without a root or a range error";
    default:
        return "exit status " + std::to_string(status) + " is not one of 0, 1, 2";
    }
}

} // namespace

// Reports the first violation found. How the run ended comes before its text, since output cut
// short would fail the text checks for the wrong reason.
std::string property_violation(const run_result& r)
{
    if (!r.failure.empty())
        return r.failure;
    if (r.timed_out)
        return "did not end in time";
    if (r.signal != 0)
        return std::string("ended by signal ") + strsignal(r.signal);
    const std::string& out = r.output;
    if (out.compare(0, 12, "left number\n") != 0)
        return "does not begin with the left-bound prompt";
    const std::size_t closing = out.find(closing_line);
    if (closing == std::string::npos)
        return "no closing prompt";
    if (out.find(closing_line, closing + 1) != std::string::npos)
        return "closing prompt printed twice";
    const std::size_t echo = closing + closing_line.size();
    if (out.compare(echo, echo_start.size(), echo_start) != 0)
        return "closing line is not followed by the echo";
    // The word runs to the end of output, so anything printed after the echo, even a newline,
    // counts as part of it. An empty word passes.
    const std::string word = out.substr(echo + echo_start.size());
    if (word.size() > 99)
        return "echoed word longer than 99 bytes";
    if (word.find_first_of(" \t\n\v\f\r") != std::string::npos)
        return "echoed word holds white space";
    return outcome_violation(out.substr(0, closing), r.status);
}
