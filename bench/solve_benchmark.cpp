// The program's solve against its peers on the same brackets, [4, 5] and
// the widest, [-1e308, 1e308]: a lean loop written for the measurement in
// long double, Boost.Math's bisect (doubles, a width test of its own) and,
// where f is finite at both ends, GSL's bisection solver; and the software
// build's halving against a lean loop with the same midpoint and width on
// the doubles, and one with the general type's forms of them. Every
// contender is checked before anything is timed: the lean loops and the
// software halving bit for bit against the program's native halving on
// 100,000 brackets (outcome, passes, midpoint and both ends), the peers on
// the timed brackets for the pass count and a root within the tolerance.
// Compare the times of one run as ratios.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <boost/math/tools/roots.hpp>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>

#include "bisection.h"
#include "bits.h"
#include "extended.h"
#include "polynomial.h"
#include "samples.h"
#include "soft_extended.h"
#include "soft_halving.h"
#include "f_software_path.h"

namespace {

double long_double_midpoint(double left, double right)
{
    return static_cast<double>((static_cast<long double>(left) + right) / 2);
}

bool long_double_narrower(double left, double right)
{
    return std::fabs(static_cast<long double>(left) - right) < bisection_tolerance;
}

bool soft_narrower(double left, double right) { return soft_narrower_than(left, right, bisection_tolerance); }

double general_soft_midpoint(double left, double right) { return to_double(half(soft_extended(left) + right)); }

bool general_soft_narrower(double left, double right)
{
    return magnitude(soft_extended(left) - right) < soft_extended(bisection_tolerance);
}

// The halving with every decision on the ends' own values, the ends and
// their g values in locals, a move of the bracket by selects: with long
// double, or with the software type's f and its midpoint and width on the
// doubles (or, to show what those bought, the general type's).
template <double (*g)(double) = f, double (*midpoint_of_ends)(double, double) = long_double_midpoint,
          bool (*narrow)(double, double) = long_double_narrower>
bisection_result lean_bisect(double left, double right)
{
    double g_left = g(left), g_right = g(right);
    for (int passes = 1;; ++passes) {
        const double midpoint = midpoint_of_ends(left, right);
        const double g_mid = g(midpoint);
        bisection_outcome outcome = bisection_outcome::undecided;
        if (g_left == 0)
            outcome = bisection_outcome::left_is_root;
        else if (g_right == 0)
            outcome = bisection_outcome::right_is_root;
        else if (static_cast<long double>(g_mid) * g_left == 0)
            outcome = bisection_outcome::midpoint_is_root;
        else if (static_cast<long double>(g_left) * g_right > 0)
            outcome = bisection_outcome::no_sign_change;
        else {
            const bool right_moves = static_cast<long double>(g_left) * g_mid < 0;
            left = right_moves ? left : midpoint;
            g_left = right_moves ? g_left : g_mid;
            right = right_moves ? midpoint : right;
            g_right = right_moves ? g_mid : g_right;
        }
        if (outcome == bisection_outcome::undecided && passes == bisection_pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (outcome == bisection_outcome::undecided && narrow(left, right))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided) {
            const bool differ = static_cast<long double>(g_left) * g_right < 0;
            return bisection_result{outcome, passes, midpoint, bracket{left, right, g_left, g_right, differ}};
        }
    }
}

// f as the program called it before: through a pointer the compiler
// cannot see through.
real_function opaque(real_function g)
{
    benchmark::DoNotOptimize(g);
    return g;
}

struct boost_width {
    bool operator()(double a, double b) const { return std::fabs(a - b) < bisection_tolerance; }
};

double boost_solve(double left, double right, int& passes)
{
    boost::uintmax_t iterations = bisection_pass_limit;
    const std::pair<double, double> r = boost::math::tools::bisect(f, left, right, boost_width{}, iterations);
    passes = static_cast<int>(iterations) - 3;  // it counts three evaluations before its loop
    return (r.first + r.second) / 2;
}

double gsl_f(double x, void*) { return f(x); }

double gsl_solve(double left, double right, int& passes)
{
    static gsl_root_fsolver* solver = gsl_root_fsolver_alloc(gsl_root_fsolver_bisection);
    gsl_function g{gsl_f, nullptr};
    gsl_root_fsolver_set(solver, &g, left, right);
    passes = 0;
    int status = GSL_CONTINUE;
    while (status == GSL_CONTINUE && passes < bisection_pass_limit) {
        ++passes;
        gsl_root_fsolver_iterate(solver);
        status = gsl_root_test_interval(gsl_root_fsolver_x_lower(solver), gsl_root_fsolver_x_upper(solver),
                                        bisection_tolerance, 0);
    }
    return gsl_root_fsolver_root(solver);
}

// The software build's halving: the software type's f, visible here as
// there.
bisection_result soft_program_bisect(double left, double right)
{
    return bisect<soft_extended>(f_software_path, left, right);
}

[[noreturn]] void refuse(const char* what, double left, double right)
{
    std::fprintf(stderr, "%s differs on [%s, %s]\n", what, describe(left).c_str(), describe(right).c_str());
    std::exit(1);
}

template <bisection_result (*solve)(double, double)>
void check_lean_loop(const char* what)
{
    sample_source s{70};
    for (int i = 0; i < 100000; ++i) {
        const double left = s.below(2) ? sample_double(s) : static_cast<double>(s.below(13)) - 6;
        const double right = s.below(2) ? sample_double(s) : sample_near(s, static_cast<double>(s.below(13)) - 6, 52);
        const bisection_result a = bisect_f(left, right), b = solve(left, right);
        if (a.outcome != b.outcome || a.passes != b.passes || bits_of_double(a.midpoint) != bits_of_double(b.midpoint)
            || bits_of_double(a.ends.left) != bits_of_double(b.ends.left)
            || bits_of_double(a.ends.right) != bits_of_double(b.ends.right))
            refuse(what, left, right);
    }
}

// A peer must take as many passes and land within the tolerance of the
// program's root.
void check_peer(const char* what, double (*solve)(double, double, int&), double left, double right)
{
    const bisection_result program = bisect_f(left, right);
    int passes = 0;
    const double root = solve(left, right, passes);
    if (passes != program.passes || !(std::fabs(root - program.midpoint) < bisection_tolerance))
        refuse(what, left, right);
}

void check_contenders()
{
    gsl_set_error_handler_off();
    check_lean_loop<lean_bisect<>>("the lean loop");
    check_lean_loop<soft_program_bisect>("the software halving");
    check_lean_loop<lean_bisect<f_software_path, soft_midpoint, soft_narrower>>("the lean software loop");
    check_lean_loop<lean_bisect<f_software_path, general_soft_midpoint, general_soft_narrower>>(
        "the lean software loop with the general forms");
    check_peer("Boost's bisect", boost_solve, 4, 5);
    check_peer("Boost's bisect", boost_solve, -1e308, 1e308);
    check_peer("GSL's bisection", gsl_solve, 4, 5);
}

// The timed brackets: [4, 5], and the widest, where f is infinite at both
// ends (which GSL refuses). Read through volatile, so that no solve is
// worked out at compile time (with DoNotOptimize on the bounds, held in
// registers, the solves saw other values with this compiler and library).
volatile double brackets[2][2] = {{4, 5}, {-1e308, 1e308}};

double program_solve(double l, double r) { return bisect_f(l, r).midpoint; }
double through_a_pointer_solve(double l, double r) { return bisect<extended>(opaque(f), l, r).midpoint; }
double lean_solve(double l, double r) { return lean_bisect(l, r).midpoint; }
double soft_program_solve(double l, double r) { return soft_program_bisect(l, r).midpoint; }
double soft_lean_solve(double l, double r)
{
    return lean_bisect<f_software_path, soft_midpoint, soft_narrower>(l, r).midpoint;
}
double soft_general_lean_solve(double l, double r)
{
    return lean_bisect<f_software_path, general_soft_midpoint, general_soft_narrower>(l, r).midpoint;
}
double boost_only_root(double l, double r)
{
    int passes;
    return boost_solve(l, r, passes);
}
double gsl_only_root(double l, double r)
{
    int passes;
    return gsl_solve(l, r, passes);
}

template <double (*solve)(double, double), int bracket>
void time_solve(benchmark::State& state)
{
    for (auto _ : state) {
        const double root = solve(brackets[bracket][0], brackets[bracket][1]);
        benchmark::DoNotOptimize(root);
    }
}

BENCHMARK(time_solve<program_solve, 0>)->Name("solve_4_5/program");
BENCHMARK(time_solve<through_a_pointer_solve, 0>)->Name("solve_4_5/halving_f_through_a_pointer");
BENCHMARK(time_solve<lean_solve, 0>)->Name("solve_4_5/lean_loop");
BENCHMARK(time_solve<boost_only_root, 0>)->Name("solve_4_5/boost_bisect");
BENCHMARK(time_solve<gsl_only_root, 0>)->Name("solve_4_5/gsl_bisection");
BENCHMARK(time_solve<program_solve, 1>)->Name("solve_widest/program");
BENCHMARK(time_solve<through_a_pointer_solve, 1>)->Name("solve_widest/halving_f_through_a_pointer");
BENCHMARK(time_solve<lean_solve, 1>)->Name("solve_widest/lean_loop");
BENCHMARK(time_solve<boost_only_root, 1>)->Name("solve_widest/boost_bisect");
BENCHMARK(time_solve<soft_program_solve, 0>)->Name("soft_solve_4_5/program");
BENCHMARK(time_solve<soft_lean_solve, 0>)->Name("soft_solve_4_5/lean_loop");
BENCHMARK(time_solve<soft_general_lean_solve, 0>)->Name("soft_solve_4_5/lean_loop_general_forms");
BENCHMARK(time_solve<soft_program_solve, 1>)->Name("soft_solve_widest/program");
BENCHMARK(time_solve<soft_lean_solve, 1>)->Name("soft_solve_widest/lean_loop");
BENCHMARK(time_solve<soft_general_lean_solve, 1>)->Name("soft_solve_widest/lean_loop_general_forms");

} // namespace

int main(int argc, char** argv)
{
    check_contenders();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
