// The program's solve against its peers, as a run of the program solves:
// once per bracket, on fixed brackets and on brackets varied from solve to
// solve (the varied widest's decisions the branch predictor cannot learn;
// the varied [4, 5] share most of theirs, since the root is the same). Every contender is timed with f in both call forms, inline
// (its definition in sight, as the program's halving has it) and through a
// pointer the compiler cannot see through, on four sets of brackets: [4, 5]
// and the widest, [-1e308, 1e308], each fixed and varied (256 brackets, the
// ends jittered: [3.9, 4.1] to [4.875, 5.125], and up to a quarter of the
// widest inwards). The contenders: the program's halving; a plain loop with
// branches and the same bits, written for the measurement; Boost.Math's
// bisect (doubles, a width test of its own); GSL's bisection solver (it
// calls f through its gsl_function only, and refuses f(±1e308) = ±inf).
// Software builds' halving (software_halving.cpp, built as that build's
// polynomial.cpp is) runs against a plain software loop with the same
// midpoint and width on the doubles.
//
// Before anything is timed, the plain loops and the software halving are
// checked bit for bit against the program's native halving on 200,000
// brackets (outcome, passes, midpoint, both ends and g at both; NaNs as
// NaNs), and the
// peers on every timed bracket for the pass count and a root within the
// tolerance. Compare the times of one run as ratios.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>

#include "bisection.h"
#include "bits.h"
#include "contenders.h"
#include "extended.h"
#include "polynomial.h"
#include "samples.h"
#include "software_halving.h"

namespace {

// f through a pointer the compiler cannot see through.
real_function opaque(real_function g)
{
    benchmark::DoNotOptimize(g);
    return g;
}

struct f_through_a_pointer {
    real_function g = opaque(f);
    double operator()(double x) const { return g(x); }
};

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

// The solves as the benchmarks call them: the bracket in, the root out.
double program_inline(double l, double r) { return bisect_f(l, r).midpoint; }
double program_pointer(double l, double r) { return bisect<extended>(opaque(f), l, r).midpoint; }
double plain_inline(double l, double r) { return plain_bisect(f_inline{}, l, r).midpoint; }
double plain_pointer(double l, double r) { return plain_bisect(f_through_a_pointer{}, l, r).midpoint; }
template <class G>
double boost_root(double l, double r)
{
    int passes;
    return boost_solve<G>(l, r, passes);
}
double gsl_root(double l, double r)
{
    int passes;
    return gsl_solve(l, r, passes);
}
double soft_program(double l, double r) { return software_bisect_f(l, r).midpoint; }
double soft_plain(double l, double r)
{
    return plain_bisect<soft_f_inline, soft_midpoint, soft_narrower>(soft_f_inline{}, l, r).midpoint;
}

[[noreturn]] void refuse(const char* what, double left, double right)
{
    std::fprintf(stderr, "%s differs on [%s, %s]\n", what, describe(left).c_str(), describe(right).c_str());
    std::exit(1);
}

// The same bits, or two NaNs: which of two NaN operands an x87 operation
// hands on depends on whether the compiler reads one from memory, and the
// dialogue shows no NaN's bits.
bool same(double a, double b) { return bits_of_double(a) == bits_of_double(b) || (a != a && b != b); }

template <class Solve>
void check_exact(const char* what, Solve solve)
{
    sample_source s{70};
    for (int i = 0; i < 200000; ++i) {
        const double left = s.below(2) ? sample_double(s) : static_cast<double>(s.below(13)) - 6;
        const double right = s.below(2) ? sample_double(s) : sample_near(s, static_cast<double>(s.below(13)) - 6, 52);
        const bisection_result a = bisect_f(left, right), b = solve(left, right);
        if (a.outcome != b.outcome || a.passes != b.passes || !same(a.midpoint, b.midpoint)
            || !same(a.ends.left, b.ends.left) || !same(a.ends.right, b.ends.right)
            || !same(a.ends.g_left, b.ends.g_left) || !same(a.ends.g_right, b.ends.g_right))
            refuse(what, left, right);
    }
}

// The timed brackets, read through volatile so that no solve is worked out
// at compile time.
struct bracket_set {
    volatile double ends[varied_count][2];
    int count;
};
bracket_set sets[4];
enum { fixed_4_5, fixed_widest, varied_4_5, varied_widest };

// Copies a set of brackets into the volatile storage the timing reads.
void hold(bracket_set& set, const double (*ends)[2], int count)
{
    for (int i = 0; i < count; ++i) {
        set.ends[i][0] = ends[i][0];
        set.ends[i][1] = ends[i][1];
    }
    set.count = count;
}

void make_brackets()
{
    const timed_brackets b = draw_timed_brackets();
    hold(sets[fixed_4_5], &b.fixed_4_5, 1);
    hold(sets[fixed_widest], &b.fixed_widest, 1);
    hold(sets[varied_4_5], b.varied_4_5, varied_count);
    hold(sets[varied_widest], b.varied_widest, varied_count);
}

// A peer must take as many passes and land within the tolerance of the
// program's root, on every bracket it is timed on.
void check_peer(const char* what, double (*solve)(double, double, int&), int set)
{
    for (int i = 0; i < sets[set].count; ++i) {
        const double left = sets[set].ends[i][0], right = sets[set].ends[i][1];
        const bisection_result program = bisect_f(left, right);
        int passes = 0;
        const double root = solve(left, right, passes);
        if (program.outcome != bisection_outcome::converged || passes != program.passes
            || !(std::fabs(root - program.midpoint) < bisection_tolerance))
            refuse(what, left, right);
    }
}

void check_contenders()
{
    gsl_set_error_handler_off();
    make_brackets();
    check_exact("the plain loop, f inline", [](double l, double r) { return plain_bisect(f_inline{}, l, r); });
    check_exact("the plain loop, f through a pointer",
                [](double l, double r) { return plain_bisect(f_through_a_pointer{}, l, r); });
    check_exact("the halving, f through a pointer",
                [](double l, double r) { return bisect<extended>(opaque(f), l, r); });
    check_exact("the software halving", software_bisect_f);
    check_exact("the plain software loop", [](double l, double r) {
        return plain_bisect<soft_f_inline, soft_midpoint, soft_narrower>(soft_f_inline{}, l, r);
    });
    for (int set : {fixed_4_5, fixed_widest, varied_4_5, varied_widest}) {
        check_peer("Boost's bisect, f inline", boost_solve<f_inline>, set);
        check_peer("Boost's bisect, f through a pointer", boost_solve<f_through_a_pointer>, set);
    }
    check_peer("GSL's bisection", gsl_solve, fixed_4_5);
    check_peer("GSL's bisection", gsl_solve, varied_4_5);
}

// One solve per iteration, each on the set's next bracket.
template <double (*solve)(double, double), int set>
void time_solve(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const double root = solve(sets[set].ends[i][0], sets[set].ends[i][1]);
        benchmark::DoNotOptimize(root);
        i = i + 1 == sets[set].count ? 0 : i + 1;
    }
}

#define NIBUNHOU_SOLVES(set, name)                                                                     \
    BENCHMARK(time_solve<program_inline, set>)->Name(name "/program/f_inline");                       \
    BENCHMARK(time_solve<program_pointer, set>)->Name(name "/program/f_through_a_pointer");           \
    BENCHMARK(time_solve<plain_inline, set>)->Name(name "/plain_loop/f_inline");                      \
    BENCHMARK(time_solve<plain_pointer, set>)->Name(name "/plain_loop/f_through_a_pointer");          \
    BENCHMARK(time_solve<boost_root<f_inline>, set>)->Name(name "/boost_bisect/f_inline");            \
    BENCHMARK(time_solve<boost_root<f_through_a_pointer>, set>)->Name(name "/boost_bisect/f_through_a_pointer"); \
    BENCHMARK(time_solve<soft_program, set>)->Name(name "/software_program/f_inline");                \
    BENCHMARK(time_solve<soft_plain, set>)->Name(name "/software_plain_loop/f_inline")

NIBUNHOU_SOLVES(fixed_4_5, "4_5");
NIBUNHOU_SOLVES(fixed_widest, "widest");
NIBUNHOU_SOLVES(varied_4_5, "4_5_varied");
NIBUNHOU_SOLVES(varied_widest, "widest_varied");
BENCHMARK(time_solve<gsl_root, fixed_4_5>)->Name("4_5/gsl_bisection/f_through_a_pointer");
BENCHMARK(time_solve<gsl_root, varied_4_5>)->Name("4_5_varied/gsl_bisection/f_through_a_pointer");

} // namespace

int main(int argc, char** argv)
{
    check_contenders();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
