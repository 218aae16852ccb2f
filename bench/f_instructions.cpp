// Calls one form of f over the benchmark's samples, through a pointer as
// the halving does, for callgrind to count its instructions a call
// (f_instructions.sh collects in that function alone and divides):
//   f_instructions path|general mixed|near_root
// path is f's software path, general the general type's f; mixed is
// extended_benchmark's mix, near_root its samples near the root.
#include <cstdio>
#include <cstring>

#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"
#include "solve/f_software_path.h"

namespace {

constexpr int sample_count = 1024;
constexpr int rounds = 20;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: f_instructions path|general mixed|near_root\n");
        return 2;
    }
    double (*volatile g)(double) = std::strcmp(argv[1], "general") == 0 ? polynomial<soft_extended> : f_software_path;
    static double xs[sample_count];
    const bool mixed = std::strcmp(argv[2], "mixed") == 0;
    sample_source s{mixed ? 30u : 31u};
    for (double& x : xs)
        x = mixed ? sample_double(s) : sample_near(s, nearest_double_to_root, 1 + static_cast<int>(s.below(30)));
    double total = 0;
    for (int r = 0; r < rounds; ++r)
        for (const double x : xs)
            total += g(x);
    std::printf("%d calls, sum %a\n", rounds * sample_count, total);
    return 0;
}
