#ifndef NIBUNHOU_POLYNOMIAL_H
#define NIBUNHOU_POLYNOMIAL_H

// x^5 - 3x^4 - 3x^3 - 8x^2 + 8x - 10, evaluated term by term in extended
// precision and rounded to double once.
double f(double x);

// The same polynomial in gnuplot's expression syntax; the two must agree.
extern const char plot_expression[];

#endif
