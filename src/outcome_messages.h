// The solver's messages: what each outcome prints, and its exit status.
#ifndef NIBUNHOU_OUTCOME_MESSAGES_H
#define NIBUNHOU_OUTCOME_MESSAGES_H

#include <cstdio>

#include "bisection.h"

// What the solver tells the user about how the halving ended.
void print_outcome(std::FILE* out, const bisection_result& r);

// The process status that goes with an outcome: 1 only when the halving
// did not settle.
int exit_status_of(bisection_outcome outcome);

#endif
