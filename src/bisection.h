// The halving itself, apart from the console: one step that keeps g at both
// ends, a convergence test of its own, and a loop that counts the passes.
// The templates take any type with the x87 extended format, so that the
// native and the software type can be compared in one program.
#ifndef NIBUNHOU_BISECTION_H
#define NIBUNHOU_BISECTION_H

#include <cmath>

#include "long_double_ops.h"

using real_function = double (*)(double);

// The double nearest 10^-6, not the extended one: they differ on some
// narrow intervals.
constexpr double bisection_tolerance = 1e-6;
constexpr int bisection_pass_limit = 2000;

enum class bisection_outcome {
    undecided,        // the step changed the bracket; go on
    converged,
    left_is_root,
    right_is_root,
    midpoint_is_root,
    no_sign_change,
    pass_limit,
};

// The bounds as typed (either may be the larger), g at each of them, and
// whether g_left * g_right, formed in extended precision, is negative: the
// usual bracket. bracket_of works it out, and each step keeps it.
struct bracket {
    double left;
    double right;
    double g_left;
    double g_right;
    bool ends_differ;
};

struct bisection_result {
    bisection_outcome outcome;
    int passes;
    double midpoint;  // the midpoint of the last pass
    bracket ends;     // the bracket the last pass left behind
};

// The arithmetic, for any type with the x87 extended format: the program
// uses its build's extended, the tests compare the native and the software
// type through the same code.

// (left + right) / 2: the sum in extended precision, then rounded to double.
template <typename Extended>
double midpoint_of(double left, double right)
{
    return to_double(half(Extended(left) + right));
}

// |left - right| < tolerance, the difference kept in extended precision.
// Strict, and false when either bound is NaN.
template <typename Extended>
bool narrower_than_tolerance(double left, double right)
{
    return magnitude(Extended(left) - right) < Extended(bisection_tolerance);
}

// Signs of a product of two g values, formed in extended precision so that
// it neither underflows to zero nor overflows; all false for a NaN product.
template <typename Extended>
bool product_is_zero(double a, double b) { return Extended(a) * b == Extended(0.0); }

template <typename Extended>
bool product_is_positive(double a, double b) { return Extended(a) * b > Extended(0.0); }

template <typename Extended>
bool product_is_negative(double a, double b) { return Extended(a) * b < Extended(0.0); }

template <typename Extended>
bracket bracket_of(real_function g, double left, double right)
{
    const double g_left = g(left), g_right = g(right);
    return bracket{left, right, g_left, g_right, product_is_negative<Extended>(g_left, g_right)};
}

// A step between ends of opposite signs, the usual bracket. g_left is then
// neither zero nor NaN, and a product of two doubles in the extended range is
// never rounded to zero nor to infinity, so g_left * g_mid has the sign its
// factors give it, and the factors alone decide: zero where g_mid is zero
// and g_left finite; negative where g_mid has the sign opposite to g_left's;
// NaN where g_mid is NaN, or zero against an infinite g_left. Reading them
// saves the step its products.
inline bisection_outcome step_between_opposite_signs(bracket& b, double midpoint, double g_mid)
{
    const bool left_negative = b.g_left < 0;
    if (g_mid == 0 && std::isfinite(b.g_left))
        return bisection_outcome::midpoint_is_root;
    // A NaN or NaN-making g_mid is on neither side, so it moves the left end.
    if (left_negative ? g_mid > 0 : g_mid < 0) {
        b.right = midpoint;
        b.g_right = g_mid;
    } else {
        // g_mid * g_right is negative exactly when g_mid has g_left's sign.
        b.ends_differ = left_negative ? g_mid < 0 : g_mid > 0;
        b.left = midpoint;
        b.g_left = g_mid;
    }
    return bisection_outcome::undecided;
}

// One halving: computes the midpoint, stops on an exact root or a bracket
// without a change of sign, otherwise moves one end onto the midpoint.
template <typename Extended>
bisection_outcome bisection_step(real_function g, bracket& b, double& midpoint)
{
    midpoint = midpoint_of<Extended>(b.left, b.right);
    const double g_mid = g(midpoint);
    if (b.ends_differ)
        return step_between_opposite_signs(b, midpoint, g_mid);

    // Ends that do not differ: a zero, no change of sign, or a NaN.
    if (b.g_left == 0)
        return bisection_outcome::left_is_root;
    if (b.g_right == 0)
        return bisection_outcome::right_is_root;
    if (product_is_zero<Extended>(g_mid, b.g_left))
        return bisection_outcome::midpoint_is_root;
    if (product_is_positive<Extended>(b.g_left, b.g_right))
        return bisection_outcome::no_sign_change;

    // A NaN product is not negative, so NaN moves the left end.
    if (product_is_negative<Extended>(b.g_left, g_mid)) {
        b.right = midpoint;
        b.g_right = g_mid;
        b.ends_differ = true;  // the product just tested
    } else {
        b.left = midpoint;
        b.g_left = g_mid;
        b.ends_differ = product_is_negative<Extended>(b.g_left, b.g_right);
    }
    return bisection_outcome::undecided;
}

// Steps until an outcome other than undecided; the pass limit is checked
// before the width, and only while the step is undecided.
template <typename Extended>
bisection_result bisect(real_function g, double left, double right, int pass_limit = bisection_pass_limit)
{
    // Locals, not the result, so that the loop need not store every pass.
    bracket b = bracket_of<Extended>(g, left, right);
    double midpoint = 0.0;
    for (int passes = 1;; ++passes) {
        bisection_outcome outcome = bisection_step<Extended>(g, b, midpoint);
        if (outcome == bisection_outcome::undecided && passes == pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (outcome == bisection_outcome::undecided && narrower_than_tolerance<Extended>(b.left, b.right))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided)
            return bisection_result{outcome, passes, midpoint, b};
    }
}

#endif
