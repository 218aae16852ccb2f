// The solver's messages and the process's exit statuses.
#include "dialogue/outcome_messages.h"

void print_outcome(std::FILE* out, const bisection_result& r)
{
    switch (r.outcome) {
    case bisection_outcome::converged:
        std::fprintf(out, "kai %f\n", r.midpoint);
        break;
    case bisection_outcome::left_is_root:
        std::fprintf(out, "kai ha left number desu\n %f\n", r.ends.left);
        break;
    case bisection_outcome::right_is_root:
        std::fprintf(out, "kai ha riget number desu\n %f\n", r.ends.right);
        break;
    case bisection_outcome::midpoint_is_root:
        // (left + right) / 2 of this pass's ends: the pass's midpoint.
        std::fprintf(out, "kai ha ireta atai no hanbun desu\n %f\n", r.midpoint);
        break;
    case bisection_outcome::no_sign_change:
        // The text ends in its own line feed, so an empty line follows.
        std::fputs("error ,han-i wo minaosite kudasai \n\n", out);
        break;
    case bisection_outcome::pass_limit:
        std::fputs("not syusoku\n", out);
        break;
    case bisection_outcome::undecided:
        break;
    }
}

int exit_status_of(bisection_outcome outcome)
{
    return outcome == bisection_outcome::pass_limit ? 1 : 0;
}

void print_not_a_number(std::FILE* out) { std::fputs("suuji wo nyuuryoku site kudasai\n", out); }

void print_input_ended(std::FILE* out) { std::fputs("nyuuryoku ga owarimasita\n", out); }
