// Writes the reference vectors for platforms without x87 long double: the
// inputs drawn by integer code (samples.h), the results computed here by
// the x87 hardware. Run on x86-64:  make_vectors > tests/vectors/x87_results.txt
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "solve/bisection.h"
#include "extended_products.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/x87_format.h"

#if !LONG_DOUBLE_IS_X87_FORMAT
#error "the reference vectors come from x87 long double"
#endif

namespace {

void print_bits(double x) { std::printf(" %016" PRIx64, bits_of_double(x)); }

// A pair about the tolerance apart, so that the width test goes both ways.
void narrow_pair(sample_source& s, double& x, double& y)
{
    using namespace double_layout;
    // 2^-4 to 2^5, any fraction.
    x = double_of_bits((exponent_bias - 4 + s.below(10)) << fraction_bits | s.next() >> (64 - fraction_bits));
    const double ulp = std::nextafter(x, INFINITY) - x;
    const auto steps = static_cast<std::uint64_t>(bisection_tolerance / ulp);
    const std::uint64_t offset = steps - 2 + s.below(5);
    y = double_of_bits(bits_of_double(x) + offset);
    if (s.below(2)) {
        const double t = x;
        x = y;
        y = t;
    }
}

} // namespace

int main()
{
    std::printf("# x87 results for inputs from samples.h; lines: f x f(x) | mid x y m |"
                " width x y narrower | product x y zero positive negative\n");
    sample_source s{20};
    for (int i = 0; i < 4000; ++i) {
        const double x = sample_double(s);
        std::printf("f");
        print_bits(x);
        print_bits(polynomial<long double>(x));
        std::printf("\n");
    }
    for (int i = 0; i < 3000; ++i) {
        const double x = sample_double(s);
        const double y = s.below(4) == 0 ? std::ldexp(sample_double(s), -1100) : sample_double(s);
        std::printf("mid");
        print_bits(x);
        print_bits(y);
        print_bits(midpoint_of<long double>(x, y));
        std::printf("\n");
    }
    for (int i = 0; i < 1000; ++i) {
        double x, y;
        narrow_pair(s, x, y);
        std::printf("width");
        print_bits(x);
        print_bits(y);
        std::printf(" %d\n", narrower_than_tolerance<long double>(x, y));
    }
    for (int i = 0; i < 2000; ++i) {
        const double x = sample_double(s);
        const double y = s.below(3) == 0 ? double_of_bits(s.below(2) << 63 | s.below(1u << 20)) : sample_double(s);
        std::printf("product");
        print_bits(x);
        print_bits(y);
        std::printf(" %d %d %d\n", extended_product_is_zero<long double>(x, y), extended_product_is_positive<long double>(x, y),
                    extended_product_is_negative<long double>(x, y));
    }
    return 0;
}
