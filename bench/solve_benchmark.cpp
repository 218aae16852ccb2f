// The program's solve against its peers, as a run of the program solves:
// once per bracket. Four sets: [4, 5] and the widest, [-1e308, 1e308],
// fixed (the learnt case: one bracket solved over and over, whose
// decisions the branch predictor learns) and varied (4096 brackets with
// the ends jittered, each met once a round: contenders.h). Before the
// timing, a round-by-round check that no varied set gets faster as its
// rounds go on, after a warm-up on other brackets of the same kind: a set
// whose later rounds run faster than its first is being learnt, and the
// benchmark stops.
//
// Every contender is timed with f in both call forms where it has both:
// inline (its definition in sight, as the program's halving has it) and
// through a pointer the compiler cannot see through. The contenders: the
// program's halving; a plain loop with branches and the same bits, every
// test every pass; a plain C loop with the same bits that keeps the ends by
// the sign of g (contenders.h); Boost.Math's bisect (doubles, a width test
// of its own); GSL's bisection solver (f through its gsl_function only; it
// refuses f(+-1e308) = +-inf, so [4, 5] only). Software builds' halving
// (software_halving.cpp, built as that build's polynomial.cpp is) runs
// against a plain software loop with the same midpoint and width on the
// doubles. And the program's halving with one speed-only part taken out at
// a time, to measure what each buys: the by-sign passes (the step alone),
// g's own slot for its argument, the untested midpoint of ends close for
// good, the midpoint and the width on the doubles (the extended type's
// forms instead); for software builds the slot put back.
//
// Before anything is timed, the plain loops, the software halving and the
// variants are checked bit for bit against the program's native halving
// on 200,000 brackets (outcome, passes, midpoint, both ends and g at both;
// NaNs as NaNs), and the peers on every timed bracket for the pass count
// and a root within the tolerance. Compare the times of one run as ratios.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_roots.h>

#include "solve/bisection.h"
#include "bits.h"
#include "contenders.h"
#include "arithmetic/extended.h"
#include "solve/polynomial.h"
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

// The program's halving with one speed-only part taken out (or put back).
using pass_in_sight = program_pass<long double, true>;
using pass_without_slot = program_pass<long double, false>;
struct pass_with_slot : pass_without_slot {
    static double g_at(real_function g, double x)
    {
        volatile double for_g = x;
        return g(for_g);
    }
};
// The halving by its step alone, without the by-sign passes.
struct pass_by_step : pass_in_sight {
    static constexpr bool by_sign = false;
};
struct pass_never_close : pass_in_sight {
    static bool close_for_good(double, double) { return false; }
};
struct pass_on_extended : pass_never_close {
    static double midpoint(double left, double right) { return midpoint_of<long double>(left, right); }
    static bool narrow(double left, double right) { return narrower_than_tolerance<long double>(left, right); }
};

// f as polynomial.cpp defines it, here where the variants can inline it
// as bisect_f inlines f.
double f_here(double x) { return polynomial<long double>(x); }

// The solves as the benchmarks call them: the bracket in, the root out.
double program_inline(double l, double r) { return bisect_f(l, r).midpoint; }
double program_pointer(double l, double r) { return bisect<extended>(opaque(f), l, r).midpoint; }
double stepwise_inline(double l, double r)
{
    return bisect<long double, pass_by_step>(f_here, l, r).midpoint;
}
double without_slot_inline(double l, double r)
{
    return bisect<long double, pass_without_slot>(f_here, l, r).midpoint;
}
double with_slot_pointer(double l, double r) { return bisect<long double, pass_with_slot>(opaque(f), l, r).midpoint; }
double never_close_inline(double l, double r) { return bisect<long double, pass_never_close>(f_here, l, r).midpoint; }
double on_extended_inline(double l, double r) { return bisect<long double, pass_on_extended>(f_here, l, r).midpoint; }
double plain_inline(double l, double r) { return plain_bisect(f_inline{}, l, r).midpoint; }
double plain_pointer(double l, double r) { return plain_bisect(f_through_a_pointer{}, l, r).midpoint; }
double sign_inline(double l, double r) { return sign_loop(f_inline{}, l, r).midpoint; }
double sign_pointer(double l, double r) { return sign_loop(f_through_a_pointer{}, l, r).midpoint; }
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
double soft_with_slot(double l, double r) { return software_bisect_f_with_slot(l, r).midpoint; }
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
bracket_set sets[4], warm_up[2];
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
    static timed_brackets b, other;
    draw_timed_brackets(b);
    draw_timed_brackets(other, 36);
    hold(sets[fixed_4_5], &b.fixed_4_5, 1);
    hold(sets[fixed_widest], &b.fixed_widest, 1);
    hold(sets[varied_4_5], b.varied_4_5, varied_count);
    hold(sets[varied_widest], b.varied_widest, varied_count);
    hold(warm_up[0], other.varied_4_5, varied_count);
    hold(warm_up[1], other.varied_widest, varied_count);
}

// One round: every bracket of the set solved once, in its order; the time
// of a solve, in nanoseconds.
double round_ns(double (*solve)(double, double), const bracket_set& set)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < set.count; ++i) {
        const double root = solve(set.ends[i][0], set.ends[i][1]);
        benchmark::DoNotOptimize(root);
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / set.count;
}

// A varied set is not learnt where its first round, after a warm-up round
// on other brackets of its kind, is no slower than the fastest of the
// rounds after it by more than the machine's noise (8%).
void check_not_learnt(const char* what, double (*solve)(double, double))
{
    for (int kind = 0; kind < 2; ++kind) {
        const bracket_set& set = sets[kind == 0 ? varied_4_5 : varied_widest];
        round_ns(solve, warm_up[kind]);
        const double first = round_ns(solve, set);
        double fastest_later = first;
        for (int round = 2; round <= 6; ++round)
            fastest_later = std::fmin(fastest_later, round_ns(solve, set));
        std::fprintf(stderr, "%-28s %-14s round 1: %8.0f ns a solve, fastest of rounds 2-6: %8.0f (%.3f)\n", what,
                     kind == 0 ? "4_5_varied" : "widest_varied", first, fastest_later, fastest_later / first);
        if (fastest_later < 0.92 * first) {
            std::fprintf(stderr, "the set is being learnt: its later rounds run faster than its first\n");
            std::exit(1);
        }
    }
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
    check_exact("the plain sign loop, f inline", [](double l, double r) { return sign_loop(f_inline{}, l, r); });
    check_exact("the plain sign loop, f through a pointer",
                [](double l, double r) { return sign_loop(f_through_a_pointer{}, l, r); });
    check_exact("the halving by its step alone",
                [](double l, double r) { return bisect<long double, pass_by_step>(f_here, l, r); });
    check_exact("the halving with the slot, f through a pointer",
                [](double l, double r) { return bisect<long double, pass_with_slot>(opaque(f), l, r); });
    check_exact("the halving without the slot",
                [](double l, double r) { return bisect<long double, pass_without_slot>(f_here, l, r); });
    check_exact("the halving without the close midpoint",
                [](double l, double r) { return bisect<long double, pass_never_close>(f_here, l, r); });
    check_exact("the halving on the extended type",
                [](double l, double r) { return bisect<long double, pass_on_extended>(f_here, l, r); });
    check_exact("the software halving", software_bisect_f);
    check_exact("the software halving with the slot", software_bisect_f_with_slot);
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
    BENCHMARK(time_solve<sign_inline, set>)->Name(name "/sign_loop/f_inline");                        \
    BENCHMARK(time_solve<sign_pointer, set>)->Name(name "/sign_loop/f_through_a_pointer");            \
    BENCHMARK(time_solve<boost_root<f_inline>, set>)->Name(name "/boost_bisect/f_inline");            \
    BENCHMARK(time_solve<boost_root<f_through_a_pointer>, set>)->Name(name "/boost_bisect/f_through_a_pointer"); \
    BENCHMARK(time_solve<stepwise_inline, set>)->Name(name "/program_by_its_step_alone/f_inline");    \
    BENCHMARK(time_solve<without_slot_inline, set>)->Name(name "/program_without_the_slot/f_inline"); \
    BENCHMARK(time_solve<with_slot_pointer, set>)->Name(name "/program_with_the_slot/f_through_a_pointer"); \
    BENCHMARK(time_solve<never_close_inline, set>)->Name(name "/program_without_the_close_midpoint/f_inline"); \
    BENCHMARK(time_solve<on_extended_inline, set>)->Name(name "/program_on_the_extended_type/f_inline"); \
    BENCHMARK(time_solve<soft_program, set>)->Name(name "/software_program/f_inline");                \
    BENCHMARK(time_solve<soft_with_slot, set>)->Name(name "/software_program_with_the_slot/f_inline"); \
    BENCHMARK(time_solve<soft_plain, set>)->Name(name "/software_plain_loop/f_inline")

NIBUNHOU_SOLVES(fixed_4_5, "4_5_learnt");
NIBUNHOU_SOLVES(fixed_widest, "widest_learnt");
NIBUNHOU_SOLVES(varied_4_5, "4_5_varied");
NIBUNHOU_SOLVES(varied_widest, "widest_varied");
BENCHMARK(time_solve<gsl_root, fixed_4_5>)->Name("4_5_learnt/gsl_bisection/f_through_a_pointer");
BENCHMARK(time_solve<gsl_root, varied_4_5>)->Name("4_5_varied/gsl_bisection/f_through_a_pointer");

} // namespace

int main(int argc, char** argv)
{
    check_contenders();
    check_not_learnt("the program, f inline", program_inline);
    check_not_learnt("Boost's bisect, f inline", boost_root<f_inline>);
    check_not_learnt("the sign loop, f inline", sign_inline);
    check_not_learnt("the software program", soft_program);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
