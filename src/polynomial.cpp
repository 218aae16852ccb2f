// The program's polynomial: f in this build's extended type, and its text.
#include "polynomial.h"

#include "extended.h"

const char plot_expression[] = "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10";

double f(double x) { return polynomial_in<extended>(x); }
