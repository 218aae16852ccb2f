// The software build's halving, for the solve benchmark.
#ifndef NIBUNHOU_SOFTWARE_HALVING_H
#define NIBUNHOU_SOFTWARE_HALVING_H

#include "solve/bisection.h"

bisection_result software_bisect_f(double left, double right);
bisection_result software_bisect_f_with_slot(double left, double right);

#endif
