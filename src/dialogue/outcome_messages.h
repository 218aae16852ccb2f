// The solver's messages and the process's exit statuses, all of them but
// the closing prompt's, which main.cpp holds with its buffer.
#ifndef NIBUNHOU_OUTCOME_MESSAGES_H
#define NIBUNHOU_OUTCOME_MESSAGES_H

#include <cstdio>

#include "solve/bisection.h"

// What the solver tells the user about how the halving ended.
void print_outcome(std::FILE* out, const bisection_result& r);

// The process status that goes with an outcome: 1 only when the halving
// did not settle.
int exit_status_of(bisection_outcome outcome);

// A run that ended before both bounds were typed found no root: it must
// not report success, nor be mistaken for the pass limit (1).
constexpr int exit_status_input_ended = 2;

// "please type a number": a bound did not read as one, and is asked again.
void print_not_a_number(std::FILE* out);

// "the input has ended": no bound can be read any more.
void print_input_ended(std::FILE* out);

#endif
