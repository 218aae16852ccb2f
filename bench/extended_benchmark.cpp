// The software extended type against x87 long double: f alone, and the
// widest solve (-1e308 to 1e308, 1045 passes). Compare the times of one run
// as ratios; the machines are shared, so absolute figures mean little.
#include <benchmark/benchmark.h>

#include "bisection.h"
#include "polynomial.h"
#include "samples.h"
#include "soft_extended.h"

namespace {

template <typename Extended>
void f_over_samples(benchmark::State& state)
{
    double xs[1024];
    sample_source s{30};
    for (double& x : xs)
        x = sample_double(s);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(polynomial_in<Extended>(xs[i++ % 1024]));
    }
}

template <typename Extended>
void widest_solve(benchmark::State& state)
{
    for (auto _ : state) {
        const bisection_result r =
            bisect_in<Extended>(polynomial_in<Extended>, -1e308, 1e308, bisection_pass_limit);
        benchmark::DoNotOptimize(r.midpoint);
    }
}

BENCHMARK(f_over_samples<long double>)->Name("f/native");
BENCHMARK(f_over_samples<soft_extended>)->Name("f/software");
BENCHMARK(widest_solve<long double>)->Name("solve_1045_passes/native");
BENCHMARK(widest_solve<soft_extended>)->Name("solve_1045_passes/software");

} // namespace

BENCHMARK_MAIN();
