// The solver's dialogue: reads the bounds, runs the halving, tells the
// outcome and ends the run on every outcome but convergence.
#include <cstdio>
#include <cstdlib>

#include "bisection.h"
#include "extended.h"
#include "outcome_messages.h"
#include "polynomial.h"
#include "routines.h"

namespace {

[[noreturn]] void end_run(int status)
{
    syuuryousyori();
    std::exit(status);
}

// Drops what is left of the line that failed to read as a number; false
// when the input ends first.
bool discard_rest_of_line()
{
    int c;
    do
        c = std::getchar();
    while (c != '\n' && c != EOF);
    return c == '\n';
}

// Asks until a number is typed. The failed text stays in the input, so it
// is discarded first, lest the same failure repeat without end.
double read_bound(const char* prompt)
{
    for (;;) {
        std::puts(prompt);
        std::fflush(stdout);
        double bound;
        const int got = std::scanf("%lf", &bound);
        if (got == 1)
            return bound;
        if (got == EOF || !discard_rest_of_line())
            break;
        print_not_a_number(stdout);
    }
    print_input_ended(stdout);
    end_run(exit_status_input_ended);
}

} // namespace

int nibunhou()
{
    const double left = read_bound("left number");
    const double right = read_bound("right number");
    const bisection_result r = bisect<extended>(f, left, right);
    print_outcome(stdout, r);
    if (r.outcome != bisection_outcome::converged)
        end_run(exit_status_of(r.outcome));
    return 0;
}
