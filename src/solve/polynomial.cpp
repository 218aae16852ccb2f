// The program's polynomial: f in this build's extended type. The software
// type has a path of its own for f, with the same bits and fewer steps.
// The halving of f is here too, so that it calls f where the compiler can
// see it.
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"

#include "solve/bisection.h"

#include "arithmetic/extended.h"
#include "solve/f_software_path.h"

#if NIBUNHOU_SOFT_EXTENDED
double f(double x) { return f_software_path(x); }
#else
double f(double x) { return polynomial<extended>(x); }
#endif

bisection_result bisect_f(double left, double right)
{
    return bisect<extended, program_pass<extended, true>>(f, left, right);
}
