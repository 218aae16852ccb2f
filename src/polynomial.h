// The polynomial x^5 - 3x^4 - 3x^3 - 8x^2 + 8x - 10, as a function for the
// solver and as gnuplot text for the plot; the two must agree.
#ifndef NIBUNHOU_POLYNOMIAL_H
#define NIBUNHOU_POLYNOMIAL_H

#include "long_double_ops.h"

// Evaluated term by term in extended precision and rounded to double once.
double f(double x);

// The same polynomial in gnuplot's expression syntax.
inline constexpr char plot_expression[] = "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10";

// f's steps for any type with the x87 extended format, so that the native
// and the software type can be compared in one program. The order of the
// operations is part of the result: each product is built from the left,
// each term is subtracted or added in turn, and nothing is rounded to
// double before the end.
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
