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
#include "software_halving.h"

namespace {

volatile double ends[varied_count][2];

// The solve benchmark's brackets, the named set of them held in ends.
int make_brackets(const char* name)
{
    static timed_brackets b;
    draw_timed_brackets(b);
    const struct {
        const char* name;
        const double (*ends)[2];
        int count;
    } sets[] = {{"4_5", &b.fixed_4_5, 1},
                {"widest", &b.fixed_widest, 1},
                {"4_5_varied", b.varied_4_5, varied_count},
                {"widest_varied", b.varied_widest, varied_count}};
    for (const auto& set : sets) {
        if (std::strcmp(name, set.name) != 0)
            continue;
        for (int i = 0; i < set.count; ++i) {
            ends[i][0] = set.ends[i][0];
            ends[i][1] = set.ends[i][1];
        }
        return set.count;
    }
    return 0;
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
