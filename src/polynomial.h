// The polynomial x^5 - 3x^4 - 3x^3 - 8x^2 + 8x - 10, as a function for the
// solver and as gnuplot text for the plot; the two must agree.
#ifndef NIBUNHOU_POLYNOMIAL_H
#define NIBUNHOU_POLYNOMIAL_H

#include "polynomial_steps.h"

// Evaluated term by term in extended precision and rounded to double once.
double f(double x);

// The same polynomial in gnuplot's expression syntax.
inline constexpr char plot_expression[] = "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10";

// The steps themselves, polynomial<Extended>, are in polynomial_steps.h.

#endif
