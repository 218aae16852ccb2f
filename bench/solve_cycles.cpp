// Solves one bracket set over and over, for a processor's counters (perf
// stat): cycles and instructions count a solve more steadily than a clock
// on a shared machine. The sets are the solve benchmark's; the contenders
// the program's halving against Boost.Math's bisect, and the software
// build's halving against the plain software loop, f inline in each, so
// that each pair can be compared within one binary.
//   solve_cycles CONTENDER 4_5|widest|4_5_varied|widest_varied SOLVES
// CONTENDER: program, boost, software or software_plain.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contenders.h"
#include "samples.h"
#include "software_halving.h"

namespace {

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

using solve = double (*)(double, double);

double program_root(double left, double right) { return bisect_f(left, right).midpoint; }

double boost_root(double left, double right)
{
    int passes;
    return boost_solve<f_inline>(left, right, passes);
}

double software_root(double left, double right) { return software_bisect_f(left, right).midpoint; }

double software_plain_root(double left, double right)
{
    return plain_bisect<soft_f_inline, soft_midpoint, soft_narrower>(soft_f_inline{}, left, right).midpoint;
}

solve contender(const char* name)
{
    const struct {
        const char* name;
        solve root;
    } contenders[] = {{"program", program_root},
                      {"boost", boost_root},
                      {"software", software_root},
                      {"software_plain", software_plain_root}};
    for (const auto& c : contenders)
        if (std::strcmp(name, c.name) == 0)
            return c.root;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc == 4 ? make_brackets(argv[2]) : 0;
    const solve root = argc == 4 ? contender(argv[1]) : nullptr;
    if (count == 0 || root == nullptr) {
        std::fprintf(stderr, "usage: solve_cycles program|boost|software|software_plain "
                             "4_5|widest|4_5_varied|widest_varied SOLVES\n");
        return 2;
    }
    const long solves = std::atol(argv[3]);
    double sum = 0;
    for (long k = 0, i = 0; k < solves; ++k, i = i + 1 == count ? 0 : i + 1)
        sum += root(ends[i][0], ends[i][1]);
    std::printf("%g\n", sum);
    return 0;
}
