#include "bisection.h"

#include "extended.h"

double midpoint_of(double left, double right)
{
    return to_double(half(extended(left) + right));
}

bool narrower_than_tolerance(double left, double right)
{
    return magnitude(extended(left) - right) < extended(bisection_tolerance);
}

bool product_is_zero(double a, double b) { return extended(a) * b == 0; }
bool product_is_positive(double a, double b) { return extended(a) * b > 0; }
bool product_is_negative(double a, double b) { return extended(a) * b < 0; }

bracket bracket_of(real_function g, double left, double right)
{
    return bracket{left, right, g(left), g(right)};
}

bisection_outcome bisection_step(real_function g, bracket& b, double& midpoint)
{
    midpoint = midpoint_of(b.left, b.right);
    const double g_mid = g(midpoint);

    if (b.g_left == 0)
        return bisection_outcome::left_is_root;
    if (b.g_right == 0)
        return bisection_outcome::right_is_root;
    if (product_is_zero(g_mid, b.g_left))
        return bisection_outcome::midpoint_is_root;
    if (product_is_positive(b.g_left, b.g_right))
        return bisection_outcome::no_sign_change;

    // A NaN product is not negative, so NaN moves the left end.
    if (product_is_negative(b.g_left, g_mid)) {
        b.right = midpoint;
        b.g_right = g_mid;
    } else {
        b.left = midpoint;
        b.g_left = g_mid;
    }
    return bisection_outcome::undecided;
}

bisection_result bisect(real_function g, double left, double right, int pass_limit)
{
    bisection_result r{bisection_outcome::undecided, 0, 0.0, bracket_of(g, left, right)};
    for (;;) {
        ++r.passes;
        r.outcome = bisection_step(g, r.ends, r.midpoint);
        if (r.outcome != bisection_outcome::undecided)
            return r;
        if (r.passes == pass_limit) {
            r.outcome = bisection_outcome::pass_limit;
            return r;
        }
        if (narrower_than_tolerance(r.ends.left, r.ends.right)) {
            r.outcome = bisection_outcome::converged;
            return r;
        }
    }
}
