// The halving itself, apart from the console: one step that keeps f at both
// ends, a convergence test of its own, and a loop that counts the passes.
#ifndef NIBUNHOU_BISECTION_H
#define NIBUNHOU_BISECTION_H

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

// (left + right) / 2: the sum in extended precision, then rounded to double.
double midpoint_of(double left, double right);

// |left - right| < tolerance, the difference kept in extended precision.
// Strict, and false when either bound is NaN.
bool narrower_than_tolerance(double left, double right);

// Signs of a product of two g values, formed in extended precision so that
// it neither underflows to zero nor overflows; all false for a NaN product.
bool product_is_zero(double a, double b);
bool product_is_positive(double a, double b);
bool product_is_negative(double a, double b);

bracket bracket_of(real_function g, double left, double right);

// One halving: computes the midpoint, stops on an exact root or a bracket
// without a change of sign, otherwise moves one end onto the midpoint.
bisection_outcome bisection_step(real_function g, bracket& b, double& midpoint);

// Steps until an outcome other than undecided; the pass limit is checked
// before the width.
bisection_result bisect(real_function g, double left, double right,
                        int pass_limit = bisection_pass_limit);

#endif
