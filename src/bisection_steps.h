// The halving's arithmetic for any type with the x87 extended format, so
// that the native and the software type can be compared in one program.
// bisection.h gives the program's own instances.
#ifndef NIBUNHOU_BISECTION_STEPS_H
#define NIBUNHOU_BISECTION_STEPS_H

#include "bisection.h"
#include "long_double_ops.h"

template <typename Extended>
double midpoint_in(double left, double right)
{
    return to_double(half(Extended(left) + right));
}

template <typename Extended>
bool narrower_in(double left, double right)
{
    return magnitude(Extended(left) - right) < Extended(bisection_tolerance);
}

template <typename Extended>
bool product_is_zero_in(double a, double b) { return Extended(a) * b == Extended(0.0); }

template <typename Extended>
bool product_is_positive_in(double a, double b) { return Extended(a) * b > Extended(0.0); }

template <typename Extended>
bool product_is_negative_in(double a, double b) { return Extended(a) * b < Extended(0.0); }

template <typename Extended>
bisection_outcome bisection_step_in(real_function g, bracket& b, double& midpoint)
{
    midpoint = midpoint_in<Extended>(b.left, b.right);
    const double g_mid = g(midpoint);

    if (b.g_left == 0)
        return bisection_outcome::left_is_root;
    if (b.g_right == 0)
        return bisection_outcome::right_is_root;
    if (product_is_zero_in<Extended>(g_mid, b.g_left))
        return bisection_outcome::midpoint_is_root;
    if (product_is_positive_in<Extended>(b.g_left, b.g_right))
        return bisection_outcome::no_sign_change;

    // A NaN product is not negative, so NaN moves the left end.
    if (product_is_negative_in<Extended>(b.g_left, g_mid)) {
        b.right = midpoint;
        b.g_right = g_mid;
    } else {
        b.left = midpoint;
        b.g_left = g_mid;
    }
    return bisection_outcome::undecided;
}

template <typename Extended>
bisection_result bisect_in(real_function g, double left, double right, int pass_limit)
{
    bisection_result r{bisection_outcome::undecided, 0, 0.0, bracket_of(g, left, right)};
    for (;;) {
        ++r.passes;
        r.outcome = bisection_step_in<Extended>(g, r.ends, r.midpoint);
        if (r.outcome != bisection_outcome::undecided)
            return r;
        if (r.passes == pass_limit) {
            r.outcome = bisection_outcome::pass_limit;
            return r;
        }
        if (narrower_in<Extended>(r.ends.left, r.ends.right)) {
            r.outcome = bisection_outcome::converged;
            return r;
        }
    }
}

#endif
