// The halving itself, apart from the console: one step that keeps g at both
// ends, a convergence test of its own, and a loop that counts the passes.
// The templates take any type with the x87 extended format, so that the
// native and the software type can be compared in one program.
#ifndef NIBUNHOU_BISECTION_H
#define NIBUNHOU_BISECTION_H

#include <cmath>

#include "arithmetic/long_double_ops.h"
#include "solve/halving_on_doubles.h"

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

// The bounds as typed (either may be the larger) and g at each of them.
struct bracket {
    double left;
    double right;
    double g_left;
    double g_right;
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
    return bracket{left, right, g(left), g(right)};
}

// A pass's operations as the program has them: the midpoint and the width
// test on the doubles where they are exact (halving_on_doubles.h), whether
// ends are close for good (there), g at the midpoint, and whether the usual
// bracket takes the by-sign passes. The benchmarks put others in their
// place, to measure what each form buys.
//
// Where g's definition is in sight (g_in_sight, as bisect_f has f), g reads
// the midpoint from a variable of its own: otherwise GCC gives the
// midpoint and g's value one stack slot, each pass's load of the midpoint
// appears to wait there for the late store of the last pass's g value, and
// the solve takes 1.13 times as long on varied brackets around the root and
// 1.4 on varied widest ones (docs/speed.md). A g called through a pointer
// takes its argument in a register, where the slot gains nothing, and the
// software type's longer g took 1.04 to 1.12 times as long with it.
template <typename Extended, bool g_in_sight = false>
struct program_pass {
    static constexpr bool by_sign = true;
    static double midpoint(double left, double right) { return midpoint_on_doubles<Extended>(left, right); }
    static bool narrow(double left, double right)
    {
        return narrower_on_doubles<Extended>(left, right, bisection_tolerance);
    }
    static bool close_for_good(double left, double right) { return ends_close(left, right); }
    static double g_at(real_function g, double midpoint)
    {
        if (!g_in_sight || halving_on_doubles_detail::extended_is_costly<Extended>)
            return g(midpoint);
        volatile double for_g = midpoint;
        return g(for_g);
    }
};

// One halving as the rule reads: computes the midpoint, stops on an exact
// root or a bracket without a change of sign, otherwise moves one end onto
// the midpoint. A NaN product is not negative, so NaN moves the left end.
template <typename Extended, class Pass = program_pass<Extended>>
bisection_outcome bisection_step(real_function g, bracket& b, double& midpoint)
{
    midpoint = Pass::midpoint(b.left, b.right);
    const double g_mid = Pass::g_at(g, midpoint);
    if (b.g_left == 0)
        return bisection_outcome::left_is_root;
    if (b.g_right == 0)
        return bisection_outcome::right_is_root;
    if (product_is_zero(g_mid, b.g_left))
        return bisection_outcome::midpoint_is_root;
    if (product_is_positive(b.g_left, b.g_right))
        return bisection_outcome::no_sign_change;
    if (product_is_negative(b.g_left, g_mid)) {
        b.right = midpoint;
        b.g_right = g_mid;
    } else {
        b.left = midpoint;
        b.g_left = g_mid;
    }
    return bisection_outcome::undecided;
}

// The midpoint of ends that are close for good (ends_close): the doubles'
// sum halved.
inline double close_midpoint(double left, double right)
{
    return (left + right) * 0.5;
}

// The usual bracket, whose g values have opposite signs (neither zero nor
// NaN), kept by the sign of g: there every test of the step but the move
// is decided, and the move is one branch on the sign of g at the midpoint,
// which puts the midpoint at the end whose g has that sign. (By the step
// alone, whose move GCC makes without a branch, the solve takes 1.5 times
// as long on varied brackets around the root and 3.7 on varied widest
// ones: docs/speed.md.)
// Passes go on from passes until the width or the pass limit ends the
// halving, or until g at the midpoint is zero or NaN, whose pass is left to
// the step (the same midpoint, g's same value). Leaves b where the passes
// left it. midpoint_of is Pass::midpoint, or close_midpoint where the ends
// are close for good (Pass::close_for_good).
template <class Pass, double (*midpoint_of)(double, double)>
bisection_outcome halve_by_sign_with(real_function g, bracket& b, double& midpoint, int& passes, int pass_limit)
{
    const bool left_below = b.g_left < 0;
    double below = left_below ? b.left : b.right, above = left_below ? b.right : b.left;
    double g_below = left_below ? b.g_left : b.g_right, g_above = left_below ? b.g_right : b.g_left;
    bisection_outcome outcome = bisection_outcome::undecided;
    for (;; ++passes) {
        const double m = midpoint_of(below, above);
        const double g_mid = Pass::g_at(g, m);
        if (g_mid < 0) {
            below = m;
            g_below = g_mid;
        } else if (g_mid > 0) {
            above = m;
            g_above = g_mid;
        } else {
            break;
        }
        midpoint = m;
        if (passes == pass_limit) {
            outcome = bisection_outcome::pass_limit;
            break;
        }
        if (Pass::narrow(below, above)) {
            outcome = bisection_outcome::converged;
            break;
        }
    }
    b = left_below ? bracket{below, above, g_below, g_above} : bracket{above, below, g_above, g_below};
    return outcome;
}

// Ends close for good from the start, as a bracket around the root typed
// by a user mostly is, take the doubles' midpoint without its test (5 to
// 7% of such a solve); others keep the test on every pass (checking for
// closeness on every pass cost the widest brackets 8 instructions a pass:
// docs/speed.md).
template <class Pass>
bisection_outcome halve_by_sign(real_function g, bracket& b, double& midpoint, int& passes, int pass_limit)
{
    if (Pass::close_for_good(b.left, b.right))
        return halve_by_sign_with<Pass, close_midpoint>(g, b, midpoint, passes, pass_limit);
    return halve_by_sign_with<Pass, Pass::midpoint>(g, b, midpoint, passes, pass_limit);
}

// Steps until an outcome other than undecided; the pass limit is checked
// before the width, and only while the step is undecided. The usual
// bracket's passes are halve_by_sign's.
template <typename Extended, class Pass = program_pass<Extended>>
bisection_result bisect(real_function g, double left, double right, int pass_limit = bisection_pass_limit)
{
    // Locals, not the result, so that the loop need not store every pass.
    bracket b = bracket_of(g, left, right);
    double midpoint = 0.0;
    for (int passes = 1;; ++passes) {
        if (Pass::by_sign && product_is_negative(b.g_left, b.g_right)) {
            const bisection_outcome outcome = halve_by_sign<Pass>(g, b, midpoint, passes, pass_limit);
            if (outcome != bisection_outcome::undecided)
                return bisection_result{outcome, passes, midpoint, b};
        }
        bisection_outcome outcome = bisection_step<Extended, Pass>(g, b, midpoint);
        if (outcome == bisection_outcome::undecided && passes == pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (outcome == bisection_outcome::undecided && Pass::narrow(b.left, b.right))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided)
            return bisection_result{outcome, passes, midpoint, b};
    }
}

// The halving of the program's f in this build's extended type, defined
// beside f (polynomial.cpp).
bisection_result bisect_f(double left, double right);

#endif
