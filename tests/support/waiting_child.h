// A child of the test's that waits for its standard input to end: the
// test ends it by closing that pipe, with no signal, and reaps it. It may
// start processes of its own first, which wait on the same input; it reaps
// those that are still its children as it ends.
#ifndef NIBUNHOU_TESTS_WAITING_CHILD_H
#define NIBUNHOU_TESTS_WAITING_CHILD_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

inline void wait_for_end_of_input()
{
    char c;
    while (read(0, &c, 1) > 0) {
    }
}

class waiting_child {
public:
    waiting_child() = default;
    waiting_child(const waiting_child&) = delete;
    waiting_child& operator=(const waiting_child&) = delete;
    ~waiting_child() { end(); }

    // setup() runs in the child (on its standard output: its report) and
    // gives the pids the test is told of; then the child waits, or with
    // stays false ends.
    template <class Setup>
    pid_t start(Setup setup, bool stays = true)
    {
        int report[2];
        if (!open_pipes(report))
            return -1;
        pid = fork();
        if (pid == 0) {
            dup2(input_ends[0], 0);
            dup2(report[1], 1);
            closefrom(3);
            const std::vector<pid_t> told = setup();
            const ssize_t size = static_cast<ssize_t>(told.size() * sizeof(pid_t));
            if (write(1, told.data(), static_cast<std::size_t>(size)) != size)
                _exit(1);
            close(1);
            if (stays) {
                wait_for_end_of_input();
                while (wait(nullptr) > 0) {
                }
            }
            _exit(0);
        }
        keep_input(report[1]);
        for (pid_t p; pid > 0 && read(report[0], &p, sizeof p) == sizeof p;)
            reported.push_back(p);
        close(report[0]);
        return pid;
    }
    // The child runs program, in a session of its own, with only the given
    // environment; returns once it has (the report pipe closes on exec).
    pid_t start_program(const char* program, char* const* environment)
    {
        int report[2];
        if (!open_pipes(report))
            return -1;
        pid = fork();
        if (pid == 0) {
            setsid();
            dup2(input_ends[0], 0);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            char* const argv[] = {const_cast<char*>(program), nullptr};
            execve(program, argv, environment);
            _exit(127);
        }
        keep_input(report[1]);
        char c;
        while (pid > 0 && read(report[0], &c, 1) > 0) {
        }
        close(report[0]);
        return pid;
    }
    // Closes its input and reaps it.
    void end()
    {
        if (input >= 0)
            close(input);
        input = -1;
        if (pid > 0)
            waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Reaps a child that has ended by itself.
    bool reaped()
    {
        const bool was = pid > 0 && waitpid(pid, nullptr, 0) == pid;
        pid = -1;
        return was;
    }

    pid_t pid = -1;
    std::vector<pid_t> reported;

private:
    bool open_pipes(int report[2])
    {
        if (pipe2(input_ends, O_CLOEXEC) != 0)
            return false;
        if (pipe2(report, O_CLOEXEC) == 0)
            return true;
        close(input_ends[0]);
        close(input_ends[1]);
        return false;
    }
    // In the test, after the fork: the child's ends go.
    void keep_input(int report_end)
    {
        close(input_ends[0]);
        close(report_end);
        input = input_ends[1];
    }

    int input = -1;
    int input_ends[2] = {-1, -1};
};

#endif
