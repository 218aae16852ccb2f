/* The floor for the start-up benchmark: the program's dialogue without the
   solving. The same plot request through the same pipe with the same
   SIGPIPE guard and bounded wait, the same prompts, reads and flushes, a
   fixed root line; whatever the program costs beyond this is its own work. */
/* POSIX_SPAWN_SETSID, which glibc gives C++ by default. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static char word[100];

/* Started as the program starts it: /bin/sh with the pipe as its input,
   /dev/null as its output, in a session of its own, waited for with
   SIGCHLD blocked, for at most 5 s. */
static void plot_request(void)
{
    static const char line[] = "plot x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10\n";
    static char shell[] = "sh", dash_c[] = "-c", command[] = "gnuplot -persist";
    char *const argv[] = {shell, dash_c, command, NULL};
    int ends[2], status, waits;
    pid_t pid;
    FILE *pipe_in;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    sigset_t held, only_pipe, only_child, before;
    const struct timespec no_wait = {0, 0}, slice = {0, 50000000};
    if (pipe(ends) != 0)
        return;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ) != 0)
        return;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    pipe_in = fdopen(ends[1], "w");
    sigemptyset(&only_pipe);
    sigaddset(&only_pipe, SIGPIPE);
    sigemptyset(&only_child);
    sigaddset(&only_child, SIGCHLD);
    held = only_pipe;
    sigaddset(&held, SIGCHLD);
    sigprocmask(SIG_BLOCK, &held, &before);
    fwrite(line, 1, sizeof line - 1, pipe_in);
    fclose(pipe_in);
    for (waits = 0; waits < 100 && waitpid(pid, &status, WNOHANG) == 0; ++waits)
        sigtimedwait(&only_child, NULL, &slice);
    sigtimedwait(&only_pipe, NULL, &no_wait);
    sigprocmask(SIG_SETMASK, &before, NULL);
}

int main(void)
{
    double left, right;
    plot_request();
    puts("left number");
    fflush(stdout);
    if (scanf("%lf", &left) != 1)
        return 2;
    puts("right number");
    fflush(stdout);
    if (scanf("%lf", &right) != 1)
        return 2;
    printf("kai %f\n", 4.119828);
    puts("end, input moji-key and enter-key, wo osite kudasai");
    fflush(stdout);
    if (scanf("%99s", word) != 1)
        word[0] = '\0';
    printf("syuuryou simasu, input key %s", word);
    return 0;
}
