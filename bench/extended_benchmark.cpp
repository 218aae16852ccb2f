// The software extended type against x87 long double: f alone, on
// independent calls (throughput) and on calls that each wait for the one
// before (latency, as in the halving), over mixed samples and near the
// root, the widest solve (-1e308 to 1e308, 1045 passes), and endless chains
// of sums and of products, which show what one operation costs when nothing
// can overlap it. Compare the times of one run as ratios; the machines are
// shared, so absolute figures mean little.
#include <benchmark/benchmark.h>

#include "solve/bisection.h"
#include "bits.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"
#include "solve/f_software_path.h"

namespace {

// The same mixed samples for every f benchmark but one.
void fill_with_samples(double (&xs)[1024])
{
    sample_source s{30};
    for (double& x : xs)
        x = sample_double(s);
}

// Near the root, where the halving spends its last passes and every sum of
// f counts.
void fill_near_the_root(double (&xs)[1024])
{
    sample_source s{31};
    for (double& x : xs)
        x = sample_near(s, nearest_double_to_root, 1 + static_cast<int>(s.below(30)));
}

// f as the program calls it: through a pointer, from code that cannot see
// into it. Inlined into a benchmark's loop it would be a different program.
real_function opaque(real_function g)
{
    benchmark::DoNotOptimize(g);
    return g;
}

template <double (*g)(double)>
void f_over_samples(benchmark::State& state)
{
    double xs[1024];
    fill_with_samples(xs);
    const real_function call = opaque(g);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(xs[i++ % 1024]));
    }
}

// Each argument is chosen by the result before: an index masked with a
// zero that the compiler cannot see, so the call waits for the last one
// without changing which samples are taken.
template <double (*g)(double), void (*fill)(double (&)[1024]) = fill_with_samples>
void f_dependent_calls(benchmark::State& state)
{
    double xs[1024];
    fill(xs);
    std::uint64_t hidden_zero = 0;
    benchmark::DoNotOptimize(hidden_zero);
    const real_function call = opaque(g);
    std::size_t i = 0;
    double r = 0;
    for (auto _ : state) {
        const std::size_t at = (i++ + (bits_of_double(r) & hidden_zero)) % 1024;
        r = call(xs[at]);
    }
    benchmark::DoNotOptimize(r);
}

template <typename Extended, double (*g)(double)>
void widest_solve(benchmark::State& state)
{
    const real_function call = opaque(g);
    for (auto _ : state) {
        const bisection_result r = bisect<Extended>(call, -1e308, 1e308, bisection_pass_limit);
        benchmark::DoNotOptimize(r.midpoint);
    }
}

constexpr int chain_length = 64;

// Each step waits for the one before: total = step(total, operand), in one
// chain that goes on from iteration to iteration, so that no two chains
// overlap.
template <typename Extended, typename Step>
void run_chain(benchmark::State& state, const Extended (&operands)[chain_length], Step step)
{
    Extended total = 0.5;
    for (auto _ : state) {
        for (const Extended& x : operands)
            total = step(total, x);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * chain_length);
}

// Operands of mixed signs and sizes, so that the sums go through alignment,
// cancellation and carries.
template <typename Extended>
void chained_sums(benchmark::State& state)
{
    Extended terms[chain_length];
    sample_source s{31};
    for (Extended& t : terms)
        t = sample_near(s, s.below(2) ? 1.0 : -1.0, 52) * static_cast<double>(1 + s.below(8));
    run_chain(state, terms, [](const Extended& a, const Extended& b) { return a + b; });
}

// Factors close to 1, so that the chain stays far from both ends of the
// range.
template <typename Extended>
void chained_products(benchmark::State& state)
{
    Extended factors[chain_length];
    sample_source s{32};
    for (Extended& x : factors)
        x = sample_near(s, s.below(2) ? 0.999 : 1.001, 40);
    run_chain(state, factors, [](const Extended& a, const Extended& b) { return a * b; });
}

// software: the general type's f; software_path: the f of software builds.
BENCHMARK(f_over_samples<polynomial<long double>>)->Name("f/native");
BENCHMARK(f_over_samples<polynomial<soft_extended>>)->Name("f/software");
BENCHMARK(f_over_samples<f_software_path>)->Name("f/software_path");
BENCHMARK(f_dependent_calls<polynomial<long double>>)->Name("f_dependent/native");
BENCHMARK(f_dependent_calls<polynomial<soft_extended>>)->Name("f_dependent/software");
BENCHMARK(f_dependent_calls<f_software_path>)->Name("f_dependent/software_path");
BENCHMARK(f_dependent_calls<polynomial<long double>, fill_near_the_root>)->Name("f_dependent_near_root/native");
BENCHMARK(f_dependent_calls<polynomial<soft_extended>, fill_near_the_root>)->Name("f_dependent_near_root/software");
BENCHMARK(f_dependent_calls<f_software_path, fill_near_the_root>)->Name("f_dependent_near_root/software_path");
BENCHMARK(widest_solve<long double, polynomial<long double>>)->Name("solve_1045_passes/native");
BENCHMARK(widest_solve<soft_extended, polynomial<soft_extended>>)->Name("solve_1045_passes/software");
BENCHMARK(widest_solve<soft_extended, f_software_path>)->Name("solve_1045_passes/software_path");
BENCHMARK(chained_sums<long double>)->Name("sum_chain/native");
BENCHMARK(chained_sums<soft_extended>)->Name("sum_chain/software");
BENCHMARK(chained_products<long double>)->Name("product_chain/native");
BENCHMARK(chained_products<soft_extended>)->Name("product_chain/software");

} // namespace

BENCHMARK_MAIN();
