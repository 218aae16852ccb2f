#include "dialogue_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

std::string temporary_file(const std::string& contents)
{
    char name[] = "/tmp/nibunhou-run-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return "";
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return name;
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
    else
        dup2(open(output_path.c_str(), O_WRONLY | O_TRUNC), 1);
    dup2(open("/dev/null", O_WRONLY), 2);
    // Nothing else of this process reaches the program (a fuzzer's
    // descriptors among them).
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    setenv("PATH", "/nonexistent", 1);
    setenv("HOME", "/nonexistent", 1);
    setenv("GNUTERM", "dumb", 1);
    unsetenv("DISPLAY");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace

std::string file_contents(const std::string& path)
{
    std::string text;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    std::fclose(in);
    return text;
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
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += options.timeout_seconds;
    while (waitpid(child, &wait_status, WNOHANG) == 0) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec)) {
            r.timed_out = true;
            kill(child, SIGKILL);
            waitpid(child, &wait_status, 0);
            break;
        }
        const timespec slice{0, 50000000};
        sigtimedwait(&child_ended, nullptr, &slice);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (!r.timed_out && WIFEXITED(wait_status))
        r.status = WEXITSTATUS(wait_status);
    if (!r.timed_out && WIFSIGNALED(wait_status))
        r.signal = WTERMSIG(wait_status);
    r.output = file_contents(output_path);
    unlink(input_path.c_str());
    unlink(output_path.c_str());
    return r;
}

namespace {

const std::string closing_line = "end, input moji-key and enter-key, wo osite kudasai\n";
const std::string echo_start = "syuuryou simasu, input key ";

bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The last line before the closing prompt says how the run ended.
std::string outcome_violation(const std::string& before, int status)
{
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

std::string property_violation(const run_result& r)
{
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
    const std::string word = out.substr(echo + echo_start.size());
    if (word.size() > 99)
        return "echoed word longer than 99 bytes";
    if (word.find_first_of(" \t\n\v\f\r") != std::string::npos)
        return "echoed word holds white space";
    return outcome_violation(out.substr(0, closing), r.status);
}
