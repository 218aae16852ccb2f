// The contenders that the solve benchmark and solve_cycles share: f with
// its definition in sight, the plain loops written for the measurement,
// and Boost.Math's bisect.
#ifndef NIBUNHOU_CONTENDERS_H
#define NIBUNHOU_CONTENDERS_H

#include <cmath>

#include <boost/math/tools/roots.hpp>

#include "solve/bisection.h"
#include "solve/f_software_path.h"
#include "solve/halving_on_doubles.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"

// The timed brackets: [4, 5] and the widest, fixed (the learnt case: the
// same decisions every solve, which the branch predictor learns), and each
// varied, 4096 brackets with the ends jittered ([3.9, 4.1] to
// [4.875, 5.125], and up to a quarter of the widest inwards), each met once
// a round, too many for their decisions to be learnt (the benchmark checks
// that a round does not get faster as the rounds go on). Drawn in one
// order from the seed, so that every benchmark times the same ones; the
// seed 36 draws a set of the same kind to warm up on.
constexpr int varied_count = 16384;
struct timed_brackets {
    double fixed_4_5[2] = {4, 5};
    double fixed_widest[2] = {-1e308, 1e308};
    double varied_4_5[varied_count][2];
    double varied_widest[varied_count][2];
};

inline void draw_timed_brackets(timed_brackets& b, unsigned seed = 35)
{
    sample_source s{seed};
    const auto unit = [&s] { return static_cast<double>(s.below(1u << 30)) / (1u << 30); };
    for (int i = 0; i < varied_count; ++i) {
        b.varied_4_5[i][0] = 3.9 + 0.2 * unit();
        b.varied_4_5[i][1] = 4.875 + 0.25 * unit();
        b.varied_widest[i][0] = -1e308 * (1 - 0.25 * unit());
        b.varied_widest[i][1] = 1e308 * (1 - 0.25 * unit());
    }
}

struct f_inline {
    double operator()(double x) const { return polynomial<long double>(x); }
};

struct soft_f_inline {
    double operator()(double x) const { return f_software_path(x); }
};

inline double soft_midpoint(double left, double right) { return midpoint_on_doubles<soft_extended>(left, right); }

inline bool soft_narrower(double left, double right)
{
    return narrower_on_doubles<soft_extended>(left, right, bisection_tolerance);
}

// The halving as its rule reads, written for the measurement: every test
// on every pass, in the rule's order, with branches, the signs of the
// products of two g values read from their factors, the ends in locals.
// (From pass first_pass, with g at the ends given, where the sign loop
// below hands a bracket on.)
template <class G, double (*midpoint_of_ends)(double, double) = midpoint_of<long double>,
          bool (*narrow)(double, double) = narrower_than_tolerance<long double>>
bisection_result plain_bisect_from(G g, double left, double right, double g_left, double g_right, int first_pass)
{
    for (int passes = first_pass;; ++passes) {
        const double midpoint = midpoint_of_ends(left, right);
        const double g_mid = g(midpoint);
        bisection_outcome outcome = bisection_outcome::undecided;
        if (g_left == 0)
            outcome = bisection_outcome::left_is_root;
        else if (g_right == 0)
            outcome = bisection_outcome::right_is_root;
        else if (product_is_zero(g_mid, g_left))
            outcome = bisection_outcome::midpoint_is_root;
        else if (product_is_positive(g_left, g_right))
            outcome = bisection_outcome::no_sign_change;
        else if (product_is_negative(g_left, g_mid)) {
            right = midpoint;
            g_right = g_mid;
        } else {
            left = midpoint;
            g_left = g_mid;
        }
        if (outcome == bisection_outcome::undecided && passes == bisection_pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (outcome == bisection_outcome::undecided && narrow(left, right))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided) {
            const bracket ends{left, right, g_left, g_right};
            return bisection_result{outcome, passes, midpoint, ends};
        }
    }
}

template <class G, double (*midpoint_of_ends)(double, double) = midpoint_of<long double>,
          bool (*narrow)(double, double) = narrower_than_tolerance<long double>>
bisection_result plain_bisect(G g, double left, double right)
{
    const double g_left = g(left), g_right = g(right);
    return plain_bisect_from<G, midpoint_of_ends, narrow>(g, left, right, g_left, g_right, 1);
}

inline double doubles_midpoint(double left, double right) { return midpoint_on_doubles<long double>(left, right); }

inline bool doubles_narrower(double left, double right)
{
    return narrower_on_doubles<long double>(left, right, bisection_tolerance);
}

// A plain C loop with the same bits, written for the measurement: the ends
// kept by the sign of g, one where g < 0 and one where g > 0, so that a
// pass's move is one branch on the sign of g at the midpoint; the midpoint
// and the width on the doubles as the program forms them; f's argument in
// a slot of its own. What is not the usual bracket (ends without opposite
// signs, a zero or NaN g at a midpoint) goes to the plain loop.
template <class G>
bisection_result sign_loop(G g, double left, double right)
{
    const double g_left = g(left), g_right = g(right);
    if (!product_is_negative(g_left, g_right))
        return plain_bisect_from<G, doubles_midpoint, doubles_narrower>(g, left, right, g_left, g_right, 1);
    const bool left_below = g_left < 0;
    double lo = left_below ? left : right, hi = left_below ? right : left;
    double g_lo = left_below ? g_left : g_right, g_hi = left_below ? g_right : g_left;
    for (int passes = 1;; ++passes) {
        const double m = doubles_midpoint(lo, hi);
        volatile double slot = m;
        const double g_m = g(slot);
        if (g_m < 0) {
            lo = m;
            g_lo = g_m;
        } else if (g_m > 0) {
            hi = m;
            g_hi = g_m;
        } else {
            return left_below ? plain_bisect_from<G, doubles_midpoint, doubles_narrower>(g, lo, hi, g_lo, g_hi, passes)
                              : plain_bisect_from<G, doubles_midpoint, doubles_narrower>(g, hi, lo, g_hi, g_lo, passes);
        }
        bisection_outcome outcome = bisection_outcome::undecided;
        if (passes == bisection_pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (doubles_narrower(lo, hi))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided) {
            const bracket ends = left_below ? bracket{lo, hi, g_lo, g_hi} : bracket{hi, lo, g_hi, g_lo};
            return bisection_result{outcome, passes, m, ends};
        }
    }
}

struct boost_width {
    bool operator()(double a, double b) const { return std::fabs(a - b) < bisection_tolerance; }
};

// Boost's bisect with a width test of its own, in doubles, against the
// halving's tolerance; passes counted as the halving counts them.
template <class G>
double boost_solve(double left, double right, int& passes)
{
    boost::uintmax_t iterations = bisection_pass_limit;
    const std::pair<double, double> r = boost::math::tools::bisect(G{}, left, right, boost_width{}, iterations);
    passes = static_cast<int>(iterations) - 3;  // it counts three evaluations before its loop
    return (r.first + r.second) / 2;
}

#endif
