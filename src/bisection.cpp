// The program's halving: the templates of bisection.h in this build's
// extended type.
#include "bisection.h"

#include "extended.h"

double midpoint_of(double left, double right) { return midpoint_in<extended>(left, right); }

bool narrower_than_tolerance(double left, double right)
{
    return narrower_in<extended>(left, right);
}

bool product_is_zero(double a, double b) { return product_is_zero_in<extended>(a, b); }
bool product_is_positive(double a, double b) { return product_is_positive_in<extended>(a, b); }
bool product_is_negative(double a, double b) { return product_is_negative_in<extended>(a, b); }

bisection_result bisect(real_function g, double left, double right, int pass_limit)
{
    return bisect_in<extended>(g, left, right, pass_limit);
}
