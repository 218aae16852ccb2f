// The software build's halving as that build's polynomial.cpp makes it: the
// software type's path for f beside the halving, in a unit of its own, so
// that the compiler inlines it here as it does there.
#include "software_halving.h"

#include "solve/f_software_path.h"
#include "arithmetic/soft_extended.h"

namespace {

double software_f(double x) { return f_software_path(x); }

// The same with g's own slot for its argument, which the hardware type's
// halving has.
struct pass_with_slot : program_pass<soft_extended, true> {
    static double g_at(real_function g, double x)
    {
        volatile double for_g = x;
        return g(for_g);
    }
};

} // namespace

bisection_result software_bisect_f(double left, double right)
{
    return bisect<soft_extended, program_pass<soft_extended, true>>(software_f, left, right);
}

bisection_result software_bisect_f_with_slot(double left, double right)
{
    return bisect<soft_extended, pass_with_slot>(software_f, left, right);
}
