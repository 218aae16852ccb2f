#include "polynomial.h"

#include "extended.h"
#include "polynomial_steps.h"

const char plot_expression[] = "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10";

double f(double x) { return polynomial_in<extended>(x); }
