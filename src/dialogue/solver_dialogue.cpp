// The solver's dialogue: reads the bounds, runs the halving, tells the
// outcome and ends the run on every outcome but convergence.
#include <cstdio>
#include <cstdlib>

#include "solve/bisection.h"
#include "dialogue/console_input.h"
#include "arithmetic/extended.h"
#include "dialogue/outcome_messages.h"
#include "solve/polynomial.h"
#include "dialogue/routines.h"

namespace {

[[noreturn]] void end_run(int status)
{
    syuuryousyori();
    std::exit(status);
}

// Asks until a number is typed. A line that does not read as one is
// dropped whole, and the bound asked for again.
double read_bound(const char* prompt)
{
    for (;;) {
        std::puts(prompt);
        std::fflush(stdout);
        double bound;
        const number_read got = read_number(bound);
        if (got == number_read::number)
            return bound;
        if (got == number_read::input_ended || !drop_rest_of_line())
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
    const bisection_result r = bisect_f(left, right);
    print_outcome(stdout, r);
    if (r.outcome != bisection_outcome::converged)
        end_run(exit_status_of(r.outcome));
    return 0;
}
