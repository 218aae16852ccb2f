// f's steps for any type with the x87 extended format, so that the native
// and the software type can be compared in one program, and f's own
// software path can fall back on them.
#ifndef NIBUNHOU_POLYNOMIAL_STEPS_H
#define NIBUNHOU_POLYNOMIAL_STEPS_H

#include "arithmetic/long_double_ops.h"

// The order of the operations is part of the result: each product is built
// from the left, each term is subtracted or added in turn, and nothing is
// rounded to double before the end.
template <typename Extended>
double polynomial(double x)
{
    const Extended X = x;  // exact: converting once or at each use is the same
    const Extended a = X * X * X * X * X;
    const Extended b = Extended(3.0) * X * X * X * X;
    const Extended c = Extended(3.0) * X * X * X;
    const Extended d = Extended(8.0) * X * X;
    const Extended e = Extended(8.0) * X;
    const Extended s = a - b - c - d + e - Extended(10.0);
    return to_double(s);
}

#endif
