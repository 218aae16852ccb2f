// The polynomial x^5 - 3x^4 - 3x^3 - 8x^2 + 8x - 10, as a function for the
// solver and as gnuplot text for the plot; the two must agree. The steps of
// f, for either extended type, are polynomial<Extended> (polynomial_steps.h),
// and software builds take f's own path (f_software_path.h), with the same
// bits.
#ifndef NIBUNHOU_POLYNOMIAL_H
#define NIBUNHOU_POLYNOMIAL_H

// Evaluated term by term in extended precision and rounded to double once.
double f(double x);

// The same polynomial in gnuplot's expression syntax.
inline constexpr char plot_expression[] = "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10";

#endif
