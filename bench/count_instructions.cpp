// Counts the instructions a process executes, on the real processor, by
// single-stepping it with ptrace from its first instruction after exec to
// its end: counted, not timed, so a shared machine does not disturb it.
// (valgrind cannot serve: it runs x87 long double at 53 bits.) Processes
// the program starts are not counted.
//   count_instructions INPUT_FILE PROGRAM [ARGS...]
// Prints the count; the program's standard output goes to /dev/null.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: count_instructions INPUT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("count_instructions: fork");
        return 1;
    }
    if (child == 0) {
        dup2(open(argv[1], O_RDONLY), 0);
        dup2(open("/dev/null", O_WRONLY), 1);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);  // stopped at the exec
    if (!WIFSTOPPED(status)) {
        std::fprintf(stderr, "count_instructions: %s did not start\n", argv[2]);
        return 1;
    }
    unsigned long long steps = 0;
    int pending = 0;
    for (;;) {
        ptrace(PTRACE_SINGLESTEP, child, nullptr, reinterpret_cast<void*>(static_cast<long>(pending)));
        waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        ++steps;
        // A signal other than the step's own trap is passed on.
        pending = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
    }
    std::printf("%llu\n", steps);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 2 ? 0 : 1;
}
