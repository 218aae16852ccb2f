// f's own path in software builds (soft_polynomial.h) against the general
// software type, on every platform.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "f_edges.h"
#include "polynomial_steps.h"
#include "samples.h"
#include "soft_extended.h"
#include "soft_polynomial.h"

namespace {

using soft_extended_detail::finite;

constexpr std::uint64_t one = std::uint64_t{1} << 63;

// f's own path gives the general type's bits, on every platform: the
// samples, where the partial sums cancel, where the path stops summing,
// f's edges, and the special arguments it hands on to the general type.
TEST(SoftPolynomial, SameBitsAsTheGeneralType)
{
    sample_source s{6};
    auto expect_same = [](double x) {
        ASSERT_EQ(bits_of_double(soft_polynomial(x)), bits_of_double(polynomial<soft_extended>(x)))
            << "f(" << describe(x) << ")";
    };
    for (int i = 0; i < 1000000; ++i) {
        expect_same(sample_double(s));
        expect_same(sample_near_cancellation(s));
    }
    // Both sides of where the path stops summing, 2^72 and 2^-72.
    for (double edge : {0x1p72, -0x1p72, 0x1p-72, -0x1p-72})
        for (int i = 0; i < 20000; ++i)
            expect_same(sample_near(s, edge, 53));
    for (const f_edge& c : f_edges)
        expect_same(c.x);
    const double specials[] = {0.0,      -0.0,      DBL_TRUE_MIN, -DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                               DBL_MIN,  INFINITY,  -INFINITY,    NAN,      -NAN,
                               3.0,      -3.0};
    for (double x : specials)
        expect_same(x);
}

// The path's own sum and product against the general type's, on every
// distance a sum can meet, both signs, the zero of a cancellation and
// significands with their low bits set, as rounded values have them.
TEST(SoftPolynomial, SumsAndProductsAsTheGeneralType)
{
    using soft_polynomial_detail::lean;
    auto general = [](const lean& v) {
        return v.significand == 0 ? soft_extended(0.0) : finite(v.negative, v.exponent, v.significand);
    };
    sample_source s{7};
    for (int i = 0; i < 200000; ++i) {
        const std::int32_t distance = static_cast<std::int32_t>(s.below(72));
        const lean a{one | s.next() >> s.below(2), static_cast<std::int32_t>(s.below(64)) - 32, s.below(2) == 0};
        const lean b{one | s.next() >> s.below(2), a.exponent - distance, s.below(2) == 0};
        const lean pair[2][2] = {{a, b}, {b, a}};
        for (const auto& p : pair) {
            ASSERT_TRUE(same_value_bits(general(soft_polynomial_detail::plus(p[0], p[1])), general(p[0]) + general(p[1])))
                << "distance " << distance << ", draw " << i;
            ASSERT_TRUE(same_value_bits(general(soft_polynomial_detail::times(p[0], p[1])), general(p[0]) * general(p[1])))
                << "draw " << i;
        }
        const lean negated{a.significand, a.exponent, !a.negative};
        ASSERT_EQ(soft_polynomial_detail::plus(a, negated).significand, 0u);
        ASSERT_TRUE(same_value_bits(general(soft_polynomial_detail::plus(lean{0, 0, false}, b)), general(b)));
    }
}

} // namespace
