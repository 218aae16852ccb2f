/* The floor for the start-up benchmark: the program's dialogue without the
   solving. The same plot request through the same pipe with the same
   SIGPIPE guard, the same prompts, reads and flushes, a fixed root line;
   whatever the program costs beyond this is its own work. */
#include <signal.h>
#include <stdio.h>
#include <time.h>

static char word[100];

static void plot_request(void)
{
    static const char line[] = "plot x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10\n";
    FILE *pipe = popen("gnuplot -persist", "w");
    sigset_t only, before;
    const struct timespec no_wait = {0, 0};
    if (pipe == NULL)
        return;
    sigemptyset(&only);
    sigaddset(&only, SIGPIPE);
    sigprocmask(SIG_BLOCK, &only, &before);
    fwrite(line, 1, sizeof line - 1, pipe);
    pclose(pipe);
    sigtimedwait(&only, NULL, &no_wait);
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
    (void)scanf("%99s", word);
    printf("syuuryou simasu, input key %s", word);
    return 0;
}
