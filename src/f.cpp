#include "polynomial.h"

#include "extended.h"

const char plot_expression[] = "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10";

// The order of the operations is part of the result: each product is built
// from the left, each term is subtracted or added in turn, and nothing is
// rounded to double before the end.
double f(double x)
{
    const extended a = extended(x) * x * x * x * x;
    const extended b = extended(3.0) * x * x * x * x;
    const extended c = extended(3.0) * x * x * x;
    const extended d = extended(8.0) * x * x;
    const extended e = extended(8.0) * x;
    const extended s = a - b - c - d + e - extended(10.0);
    return to_double(s);
}
