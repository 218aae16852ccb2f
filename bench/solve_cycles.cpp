// Solves one bracket set over and over, for a processor's counters (perf
// stat): cycles and instructions count a solve more steadily than a clock
// on a shared machine. The sets are the solve benchmark's; the contenders
// the program's halving and Boost.Math's bisect, both with f inline, and
// the same Boost code in every build of this file, so that the two can be
// compared within one binary.
//   solve_cycles program|boost 4_5|widest|4_5_varied|widest_varied SOLVES
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <boost/math/tools/roots.hpp>

#include "bisection.h"
#include "polynomial_steps.h"
#include "samples.h"

namespace {

struct f_inline {
    double operator()(double x) const { return polynomial<long double>(x); }
};

struct boost_width {
    bool operator()(double a, double b) const { return std::fabs(a - b) < bisection_tolerance; }
};

constexpr int varied_count = 256;
volatile double ends[varied_count][2];

// The solve benchmark's brackets, drawn in its order: [4, 5], the widest,
// and each jittered.
int make_brackets(const char* set)
{
    if (std::strcmp(set, "4_5") == 0 || std::strcmp(set, "widest") == 0) {
        const bool widest = set[0] == 'w';
        ends[0][0] = widest ? -1e308 : 4;
        ends[0][1] = widest ? 1e308 : 5;
        return 1;
    }
    const bool widest = std::strcmp(set, "widest_varied") == 0;
    if (!widest && std::strcmp(set, "4_5_varied") != 0)
        return 0;
    sample_source s{35};
    const auto unit = [&s] { return static_cast<double>(s.below(1u << 30)) / (1u << 30); };
    for (int i = 0; i < varied_count; ++i) {
        const double left_4_5 = 3.9 + 0.2 * unit(), right_4_5 = 4.875 + 0.25 * unit();
        const double left_widest = -1e308 * (1 - 0.25 * unit()), right_widest = 1e308 * (1 - 0.25 * unit());
        ends[i][0] = widest ? left_widest : left_4_5;
        ends[i][1] = widest ? right_widest : right_4_5;
    }
    return varied_count;
}

double boost_root(double left, double right)
{
    boost::uintmax_t iterations = bisection_pass_limit;
    const std::pair<double, double> r = boost::math::tools::bisect(f_inline{}, left, right, boost_width{}, iterations);
    return (r.first + r.second) / 2;
}

double program_root(double left, double right) { return bisect_f(left, right).midpoint; }

} // namespace

int main(int argc, char** argv)
{
    const int count = argc == 4 ? make_brackets(argv[2]) : 0;
    const bool boost = argc == 4 && std::strcmp(argv[1], "boost") == 0;
    if (count == 0 || (!boost && std::strcmp(argv[1], "program") != 0)) {
        std::fprintf(stderr, "usage: solve_cycles program|boost 4_5|widest|4_5_varied|widest_varied SOLVES\n");
        return 2;
    }
    const long solves = std::atol(argv[3]);
    double sum = 0;
    for (long k = 0, i = 0; k < solves; ++k, i = i + 1 == count ? 0 : i + 1)
        sum += boost ? boost_root(ends[i][0], ends[i][1]) : program_root(ends[i][0], ends[i][1]);
    std::printf("%g\n", sum);
    return 0;
}
