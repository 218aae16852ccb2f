// The halving itself, apart from the console: one step that keeps g at both
// ends, a convergence test of its own, and a loop that counts the passes.
// The templates take any type with the x87 extended format, so that the
// native and the software type can be compared in one program.
#ifndef NIBUNHOU_BISECTION_H
#define NIBUNHOU_BISECTION_H

#include <cmath>

#include "long_double_ops.h"
#include "halving_on_doubles.h"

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
// whether g_left and g_right have opposite signs, so that g_left * g_right
// is negative and neither is zero nor NaN: the usual bracket. bracket_of
// works it out, and each step keeps it.
struct bracket {
    double left;
    double right;
    double g_left;
    double g_right;
    bool signs_opposite;
};

struct bisection_result {
    bisection_outcome outcome;
    int passes;
    double midpoint;  // the midpoint of the last pass
    bracket ends;     // the bracket the last pass left behind
};

// The arithmetic, for any type with the x87 extended format: the program
// uses its build's extended, the tests compare the native and the software
// type through the same code. These are the forms as the rule reads; the
// halving itself forms both on the doubles where that is exact, with the
// same bits, which keeps the x87 unit's arithmetic out of the chain from
// one pass's midpoint to the next (halving_on_doubles.h).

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

// The sign of a product of two g values formed in extended precision, read
// from its factors. The extended range holds every product of two doubles
// (from 2^-2148 to 2^2048), so the product of two finite non-zero doubles
// is never rounded to zero nor to infinity, and the factors decide it
// exactly: zero where one is zero and the other finite; infinity times zero
// and any NaN give a NaN product, for which all three are false.
inline bool product_is_zero(double a, double b)
{
    return (a == 0 && std::isfinite(b)) || (b == 0 && std::isfinite(a));
}

inline bool product_is_positive(double a, double b) { return a < 0 ? b < 0 : a > 0 && b > 0; }

inline bool product_is_negative(double a, double b) { return a < 0 ? b > 0 : a > 0 && b < 0; }

inline bracket bracket_of(real_function g, double left, double right)
{
    const double g_left = g(left), g_right = g(right);
    return bracket{left, right, g_left, g_right, product_is_negative(g_left, g_right)};
}

// One halving: computes the midpoint, stops on an exact root or a bracket
// without a change of sign, otherwise moves one end onto the midpoint.
//
// Ends of opposite signs, the usual case, are neither zero nor NaN and
// change sign, so only the midpoint's tests are left for them: its product
// with g_left is zero where g_mid is zero and g_left finite (against an
// infinite g_left it is NaN). Other brackets (the first pass's, or after a
// zero or a NaN) take every test in turn.
template <typename Extended>
bisection_outcome bisection_step(real_function g, bracket& b, double& midpoint)
{
    midpoint = midpoint_on_doubles<Extended>(b.left, b.right);
    // g reads the midpoint from a variable of its own. Otherwise GCC gives
    // the midpoint and g's value one stack slot, each pass's load of the
    // midpoint appears to wait there for the late store of the last pass's
    // g value, and the solve took twice as long (docs/speed.md).
    volatile double for_g = midpoint;
    const double g_mid = g(for_g);
    if (!b.signs_opposite) {
        if (b.g_left == 0)
            return bisection_outcome::left_is_root;
        if (b.g_right == 0)
            return bisection_outcome::right_is_root;
        if (product_is_zero(g_mid, b.g_left))
            return bisection_outcome::midpoint_is_root;
        if (product_is_positive(b.g_left, b.g_right))
            return bisection_outcome::no_sign_change;
    } else if (g_mid == 0 && std::isfinite(b.g_left)) {
        return bisection_outcome::midpoint_is_root;
    }
    // A NaN product is not negative, so NaN moves the left end. Where the
    // right end moves, the new ends are g_left and g_mid, of opposite signs.
    if (product_is_negative(b.g_left, g_mid)) {
        b.right = midpoint;
        b.g_right = g_mid;
        b.signs_opposite = true;
    } else {
        b.left = midpoint;
        b.g_left = g_mid;
        b.signs_opposite = product_is_negative(g_mid, b.g_right);
    }
    return bisection_outcome::undecided;
}

// Steps until an outcome other than undecided; the pass limit is checked
// before the width, and only while the step is undecided.
template <typename Extended>
bisection_result bisect(real_function g, double left, double right, int pass_limit = bisection_pass_limit)
{
    // Locals, not the result, so that the loop need not store every pass.
    bracket b = bracket_of(g, left, right);
    double midpoint = 0.0;
    for (int passes = 1;; ++passes) {
        bisection_outcome outcome = bisection_step<Extended>(g, b, midpoint);
        if (outcome == bisection_outcome::undecided && passes == pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (outcome == bisection_outcome::undecided
                 && narrower_on_doubles<Extended>(b.left, b.right, bisection_tolerance))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided)
            return bisection_result{outcome, passes, midpoint, b};
    }
}

// The halving of the program's f in this build's extended type, defined
// beside f (polynomial.cpp).
bisection_result bisect_f(double left, double right);

#endif
