// The software build's halving as that build's polynomial.cpp makes it: the
// software type's path for f beside the halving, in a unit of its own, so
// that the compiler inlines it here as it does there.
#include "software_halving.h"

#include "f_software_path.h"
#include "soft_extended.h"

namespace {

double software_f(double x) { return f_software_path(x); }

} // namespace

bisection_result software_bisect_f(double left, double right)
{
    return bisect<soft_extended>(software_f, left, right);
}
