// The software extended type: IEEE special cases first, then rounding at
// the edges, then (where the machine has x87 long double) every operation
// bit for bit against the hardware over a large deterministic sample.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include <gtest/gtest.h>

#include "solve/bisection.h"
#include "arithmetic/long_double_ops.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"
#include "solve/halving_on_doubles.h"
#include "solve/f_software_path.h"
#include "x87.h"

namespace {

using kind = soft_extended::kind;
using soft_extended_detail::finite;

constexpr std::uint64_t one = std::uint64_t{1} << 63;
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

bool is_nan(const soft_extended& x) { return x.what == kind::nan; }

TEST(SoftExtended, InvalidOperationsGiveNaN)
{
    const soft_extended inf(INFINITY), minus_inf(-INFINITY), zero(0.0), nan(NAN);
    EXPECT_TRUE(is_nan(inf - inf));
    EXPECT_TRUE(is_nan(minus_inf + inf));
    EXPECT_TRUE(is_nan(inf * zero));
    EXPECT_TRUE(is_nan(zero * minus_inf));
    EXPECT_TRUE(is_nan(nan + 1.0));
    EXPECT_TRUE(is_nan(soft_extended(2.0) * nan));
    EXPECT_TRUE(is_nan(half(nan)));
    EXPECT_TRUE(is_nan(magnitude(nan)));
    // The x87 unit's NaN of an invalid operation is negative and quiet;
    // rounded to double it is 0xfff8000000000000 on every platform here.
    for (const soft_extended& invalid : {inf - inf, minus_inf + inf, inf * zero, zero * minus_inf})
        EXPECT_EQ(bits_of_double(to_double(invalid)), 0xfff8000000000000u) << describe(invalid);
    // Infinities that do not cancel stay infinities of the right sign.
    EXPECT_EQ(to_double(inf + inf), INFINITY);
    EXPECT_EQ(to_double(minus_inf - inf), -INFINITY);
    EXPECT_EQ(to_double(minus_inf * -3.0), INFINITY);
    EXPECT_EQ(to_double(inf - 1e308), INFINITY);
}

TEST(SoftExtended, ComparisonsWithNaNAreAllFalse)
{
    const soft_extended nan(NAN), one_value(1.0);
    EXPECT_FALSE(nan == nan);
    EXPECT_FALSE(nan < one_value);
    EXPECT_FALSE(nan > one_value);
    EXPECT_FALSE(one_value < nan);
    EXPECT_FALSE(nan == soft_extended(0.0));
}

TEST(SoftExtended, OrderAndSignedZeros)
{
    const double ordered[] = {-INFINITY, -DBL_MAX, -1.5, -1.0, -DBL_TRUE_MIN, 0.0,
                              DBL_TRUE_MIN, DBL_MIN, 1.0, 1.0 + DBL_EPSILON, DBL_MAX, INFINITY};
    for (double a : ordered)
        for (double b : ordered) {
            EXPECT_EQ(soft_extended(a) < b, a < b) << a << " < " << b;
            EXPECT_EQ(soft_extended(a) > b, a > b) << a << " > " << b;
            EXPECT_EQ(soft_extended(a) == b, a == b) << a << " == " << b;
        }
    EXPECT_TRUE(soft_extended(-0.0) == 0.0);
    EXPECT_FALSE(soft_extended(-0.0) < 0.0);
    // Rounding to nearest: x - x is +0, and -0 + -0 is -0.
    EXPECT_FALSE(std::signbit(to_double(soft_extended(-3.5) - -3.5)));
    EXPECT_FALSE(std::signbit(to_double(soft_extended(0.0) + -0.0)));
    EXPECT_TRUE(std::signbit(to_double(soft_extended(-0.0) + -0.0)));
    EXPECT_TRUE(std::signbit(to_double(soft_extended(-0.0) * 5.0)));
    EXPECT_FALSE(std::signbit(to_double(magnitude(-0.0))));
}

TEST(SoftExtended, DoublesEnterExactlyAndComeBackUnchanged)
{
    sample_source s{1};
    for (int i = 0; i < 200000; ++i) {
        const double x = sample_double(s);
        const double back = to_double(soft_extended(x));
        if (std::isnan(x))
            EXPECT_TRUE(std::isnan(back));
        else
            ASSERT_EQ(bits_of_double(back), bits_of_double(x)) << describe(x);
    }
    const soft_extended smallest(DBL_TRUE_MIN);
    EXPECT_EQ(smallest.parts.exponent, -1074);
    EXPECT_EQ(smallest.parts.significand, one);
}

struct rounding_case {
    soft_extended value;
    double expected;
};

TEST(SoftExtended, RoundingToDoubleAtTiesSubnormalsAndOverflow)
{
    const std::uint64_t half_ulp = std::uint64_t{1} << 10;  // of a double
    const rounding_case cases[] = {
        {finite(false, 0, one | half_ulp), 1.0},  // tie: to even
        {finite(false, 0, one | half_ulp | 1), 1.0 + 0x1p-52},
        {finite(false, 0, one | half_ulp << 1 | half_ulp), 1.0 + 0x1p-51},  // tie: up
        {finite(true, 0, ~std::uint64_t{0}), -2.0},  // carry into the next binade
        {finite(false, 1023, ~std::uint64_t{0}), INFINITY},  // overflow by rounding
        {finite(false, 1023, ~std::uint64_t{0} << 11), DBL_MAX},
        {finite(true, 1024, one), -INFINITY},
        {finite(false, -1074, one), DBL_TRUE_MIN},
        {finite(false, -1075, one), 0.0},  // half the smallest subnormal: to even
        {finite(false, -1075, one | 1), DBL_TRUE_MIN},
        {finite(false, -1074, one | one >> 1), 2 * DBL_TRUE_MIN},  // 1.5 ulp: tie up
        {finite(false, -1076, ~std::uint64_t{0}), 0.0},
        {finite(true, -1023, ~std::uint64_t{0}), -DBL_MIN},  // subnormal carries to normal
        {finite(false, extended_min_exponent, one), 0.0},
    };
    for (const rounding_case& c : cases) {
        const double got = to_double(c.value);
        EXPECT_EQ(bits_of_double(got), bits_of_double(c.expected))
            << describe(c.value) << " gave " << describe(got);
    }
}

TEST(SoftExtended, ProductRoundsToNearestEven)
{
    // (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64: exactly half an extended ulp
    // above 1 + 2^-31, whose last bit is even.
    const soft_extended a = finite(false, 0, one | one >> 32);
    EXPECT_TRUE(same_value_bits(a * a, finite(false, 0, one | one >> 31)))
        << describe(a * a);
}

struct sum_case {
    const char* what;
    soft_extended a, b;  // a - b
    soft_extended difference;
};

TEST(SoftExtended, SumsRoundToNearestEvenAndCancelExactly)
{
    const sum_case cases[] = {
        // 1 + 2^-64 is a tie between 1 and its successor: to even, 1.
        {"tie to even", soft_extended(1.0), soft_extended(-0x1p-64), finite(false, 0, one)},
        // 1 + 3 * 2^-64 is a tie going up to the even 1 + 2^-62.
        {"tie up", finite(false, 0, one | 1), soft_extended(-0x1p-64), finite(false, 0, one | 2)},
        {"cancels to the last bit", finite(false, 0, one | 1), soft_extended(1.0), finite(false, -63, one)},
        // 1 - (1 - 2^-64): 65 bits cancel, so the rest is shifted up by
        // more than a word.
        {"cancels past a word", soft_extended(1.0), finite(false, -1, all_ones), finite(false, -64, one)},
        // 1 - 2^-65 - 2^-128 lies just below the tie 1 - 2^-65: the bit
        // shifted out must still count, or the tie would go to the even 1.
        {"sticky bit below a tie", soft_extended(1.0), finite(false, -65, one | 1), finite(false, -1, all_ones)},
        // Below a power of two the last place halves: 65 places down still
        // counts, 66 places down no longer does.
        {"reaches below a power of two", soft_extended(1.0), finite(false, -65, all_ones), finite(false, -1, all_ones)},
        {"too small for a power of two", soft_extended(1.0), finite(false, -66, all_ones), finite(false, 0, one)},
        // 1 - 2^-65 is a tie between the all-ones 1 - 2^-64 and 1: rounding
        // carries out of the significand into the next power of two.
        {"carries out of all ones", soft_extended(1.0), soft_extended(0x1p-65), finite(false, 0, one)},
        // The smallest subnormal below a large value is only felt as sticky.
        {"far below", soft_extended(1.0), soft_extended(DBL_TRUE_MIN), finite(false, 0, one)},
    };
    for (const sum_case& c : cases) {
        const soft_extended got = c.a - c.b;
        EXPECT_TRUE(same_value_bits(got, c.difference)) << c.what << ": " << describe(got);
    }
}

TEST(SoftExtended, HalfIsExact)
{
    EXPECT_TRUE(same_value_bits(half(soft_extended(3.0)), soft_extended(1.5)));
    EXPECT_EQ(to_double(half(soft_extended(DBL_TRUE_MIN))), 0.0);  // 2^-1075 ties to 0
    EXPECT_TRUE(same_value_bits(half(soft_extended(-INFINITY)), soft_extended(-INFINITY)));
}

// The halving's midpoint and width on the doubles themselves, against the
// extended type's own forms (the software type's, and where the machine has
// it, the hardware's): pairs of every kind, neighbours in one binade, pairs
// that straddle a binade or cancel, and widths at the tolerance.
// The same bits; for the hardware, two NaNs where both are NaN: which of
// two NaN operands an x87 sum hands on depends on whether the compiler
// reads one from memory (a signalling NaN there loses to a quiet one) or
// from a register (the larger significand wins).
template <typename Extended>
bool same_midpoint(double a, double b)
{
    const bool nan_choice_may_differ = !std::is_same<Extended, soft_extended>::value;
    return bits_of_double(a) == bits_of_double(b) || (nan_choice_may_differ && std::isnan(a) && std::isnan(b));
}

template <typename Extended>
void expect_halving_on_doubles_as_extended()
{
    sample_source s{90};
    constexpr double tolerance = bisection_tolerance;
    for (int i = 0; i < 400000; ++i) {
        const double a = sample_double(s);
        double b;
        switch (s.below(5)) {
        case 0: b = sample_double(s); break;
        case 1: b = sample_near(s, a, 1 + static_cast<int>(s.below(60))); break;
        case 2: b = -sample_near(s, a, 1 + static_cast<int>(s.below(60))); break;
        case 3: b = a + (s.below(2) ? tolerance : -tolerance) * (1 + std::ldexp(static_cast<double>(s.below(64)) - 32, -40)); break;
        default: b = std::ldexp(a, static_cast<int>(s.below(130)) - 65); break;
        }
        const double general_mid = to_double(half(Extended(a) + b));
        ASSERT_TRUE(same_midpoint<Extended>(midpoint_on_doubles<Extended>(a, b), general_mid))
            << describe(a) << " + " << describe(b);
        const bool general_narrower = magnitude(Extended(a) - b) < Extended(tolerance);
        ASSERT_EQ(narrower_on_doubles<Extended>(a, b, tolerance), general_narrower) << describe(a) << " - " << describe(b);
        // Ends close for good: their midpoint is the doubles' sum halved,
        // and lies between them, so that the ends made of it stay close.
        if (ends_close(a, b)) {
            ASSERT_TRUE(same_midpoint<Extended>((a + b) * 0.5, general_mid)) << describe(a) << " + " << describe(b);
            ASSERT_TRUE(ends_close(a, general_mid) && ends_close(general_mid, b)) << describe(a) << ", " << describe(b);
        }
    }

    // Sums with bits 63 to 66 places below their top: the extended sum is
    // rounded, and the midpoint then rounds twice (1 and 2^-53 + 2^-64 give
    // 0.5, not 0.5 + 2^-53), at every scale down to the subnormals.
    for (int below = 54; below <= 120; ++below) {
        for (int scale : {-1074, -1060, -1022, -1021, -1000, 0, 500, 1000, 1022}) {
            for (double sign : {1.0, -1.0}) {
                const double a = std::ldexp(sign, scale);
                const double bs[] = {std::ldexp(sign, scale - 53) + std::ldexp(sign, scale - below),
                                     -(std::ldexp(sign, scale - 54) + std::ldexp(sign, scale - below)),
                                     std::ldexp(sign, scale - 53) - std::ldexp(sign, scale - below)};
                for (double b : bs) {
                    ASSERT_EQ(bits_of_double(midpoint_on_doubles<Extended>(a, b)),
                              bits_of_double(to_double(half(Extended(a) + b))))
                        << describe(a) << " + " << describe(b);
                    ASSERT_EQ(bits_of_double(midpoint_on_doubles<Extended>(b, a)),
                              bits_of_double(to_double(half(Extended(b) + a))))
                        << describe(b) << " + " << describe(a);
                }
            }
        }
    }
    EXPECT_EQ(midpoint_on_doubles<Extended>(1.0, 0x1p-53 + 0x1p-64), 0.5);
    // Ends 2^12 apart whose sum rounds twice: the comparisons must not take
    // them as exact.
    for (double sign : {1.0, -1.0}) {
        const double a = sign, b = sign * (0x1p-12 + 0x1p-53 + 0x1p-64);
        EXPECT_EQ(midpoint_on_doubles<Extended>(a, b), sign * (0.5 + 0x1p-13));
        EXPECT_EQ(midpoint_on_doubles<Extended>(b, a), sign * (0.5 + 0x1p-13));
    }
    // The edges of the comparisons' window. Ends 2^10 apart or closer sum
    // exactly. Ends just under 2^11 apart whose sum carries into a new
    // binade span 65 bits, and where the sum's last place as a double is odd
    // and the twelve bits below it are 0 1...1 1, or it is even and they
    // are 1 0...0 1, its half rounds twice (a small end c -+ 2^-52, c on the
    // large end's grid of 2^-41, with c + large 3 or 1 steps of that grid
    // above a multiple of 4 of them, beyond 2^12): the comparisons must not
    // take them, in either order.
    int rounded_twice = 0;
    for (int scale : {-1000, 0, 1000}) {
        for (double sign : {1.0, -1.0}) {
            for (int i = 1; i < 6; ++i) {
                for (int t = 0; t < 3; ++t) {
                    for (int steps : {3, 1}) {
                        const double low = steps == 3 ? -0x1p-52 : 0x1p-52;
                        const double c = 2 - i * 0x1p-41;
                        const double large_end = (4096 - c) + (4 * t + steps) * 0x1p-41;  // exact
                        const double small = sign * std::ldexp(c + low, scale);
                        const double large = sign * std::ldexp(large_end, scale);
                        const double at_edge = small * 0x1p10;
                        const double pairs[][2] = {{small, at_edge},
                                                   {small, std::nextafter(at_edge, 0.0)},
                                                   {small, large}};
                        for (const auto& pair : pairs) {
                            for (int order = 0; order < 2; ++order) {
                                const double x = pair[order], y = pair[1 - order];
                                const double general = to_double(half(Extended(x) + y));
                                ASSERT_EQ(bits_of_double(midpoint_on_doubles<Extended>(x, y)), bits_of_double(general))
                                    << describe(x) << " + " << describe(y);
                                rounded_twice += (x + y) * 0.5 != general;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(rounded_twice, 0) << "no pair beyond the window rounds twice: the fixture shows nothing";
    // The pair that showed it first, in both orders.
    EXPECT_EQ(midpoint_on_doubles<Extended>(0x1.ffdf3b645b7ffp+0, 0x1.ffc004189374cp+11), 0x1.0000000000002p+11);
    EXPECT_EQ(midpoint_on_doubles<Extended>(0x1.ffc004189374cp+11, 0x1.ffdf3b645b7ffp+0), 0x1.0000000000002p+11);
    // A difference that overflows is above the tolerance, and a NaN is
    // narrower in neither type.
    EXPECT_FALSE(narrower_on_doubles<Extended>(-DBL_MAX, DBL_MAX, tolerance));
    EXPECT_FALSE(narrower_on_doubles<Extended>(DBL_MAX, -0x1p1023, tolerance));
    EXPECT_FALSE(narrower_on_doubles<Extended>(NAN, 1.0, tolerance));
    EXPECT_FALSE(narrower_on_doubles<Extended>(INFINITY, INFINITY, tolerance));
    // Widths just either side of the tolerance, from ends near and far.
    for (double at : {0.0, 0x1p-30, 0x1p-21, 4.0, -0x1p-21, 1e-7}) {
        for (int step = -40; step <= 40; ++step) {
            const double b = at + std::ldexp(tolerance, 0) + std::ldexp(static_cast<double>(step), -80);
            const bool general = magnitude(Extended(at) - b) < Extended(tolerance);
            ASSERT_EQ(narrower_on_doubles<Extended>(at, b, tolerance), general) << describe(at) << " - " << describe(b);
            ASSERT_EQ(narrower_on_doubles<Extended>(b, at, tolerance), general) << describe(b) << " - " << describe(at);
        }
    }
}

TEST(HalvingOnDoubles, SameBitsAsTheSoftwareType)
{
    expect_halving_on_doubles_as_extended<soft_extended>();
}

#ifndef NDEBUG
// Where asserts are compiled in, the type refuses what it cannot hold.
TEST(SoftExtendedDeathTest, RefusesValuesOutsideItsRange)
{
    EXPECT_DEATH(finite(false, 0, 1), "");
    EXPECT_DEATH(half(finite(false, extended_min_exponent, one)), "");
    EXPECT_DEATH(finite(false, extended_max_exponent, all_ones) * soft_extended(2.0), "");
}
#endif

#if NIBUNHOU_HAVE_X87

// Each operation of the software type against the same operation in
// hardware; the NaN of an invalid operation only has to be a NaN.
void expect_as_hardware(const soft_extended& soft, long double hardware, const char* what,
                        const soft_extended& a, const soft_extended& b)
{
    const soft_extended want = soft_of_x87(hardware);
    ASSERT_TRUE(same_value_bits(soft, want))
        << what << " of " << describe(a) << " and " << describe(b) << ": got " << describe(soft)
        << ", hardware " << describe(want);
}

constexpr int hardware_samples = 1000000;

TEST(SoftExtendedAgainstX87, ProductsSumsAndDifferences)
{
    sample_source s{2};
    for (int i = 0; i < hardware_samples; ++i) {
        const soft_extended a = sample_extended(s);
        const soft_extended b = sample_extended_against(s, a);
        const long double x = x87_of_soft(a), y = x87_of_soft(b);
        expect_as_hardware(a * b, x * y, "product", a, b);
        expect_as_hardware(a + b, x + y, "sum", a, b);
        expect_as_hardware(a - b, x - y, "difference", a, b);
    }
}

// The core's sum at every distance an alignment can meet, and beyond where
// it stops aligning, in both orders and with every sign: equal exponents
// with either magnitude larger, exact cancellation, and significands with
// their low bits set, as rounded values have them.
TEST(SoftExtendedAgainstX87, SumsAtEveryAlignmentDistance)
{
    sample_source s{7};
    for (int i = 0; i < 200000; ++i) {
        const auto distance = static_cast<std::int32_t>(s.below(72));
        const soft_extended a = finite(s.below(2) == 0, static_cast<std::int32_t>(s.below(64)) - 32,
                                       one | s.next() >> s.below(2));
        const soft_extended b = finite(s.below(2) == 0, a.parts.exponent - distance, one | s.next() >> s.below(2));
        const long double x = x87_of_soft(a), y = x87_of_soft(b);
        expect_as_hardware(a + b, x + y, "sum", a, b);
        expect_as_hardware(b + a, y + x, "sum", b, a);
        expect_as_hardware(a * b, x * y, "product", a, b);
        expect_as_hardware(a - a, x - x, "difference", a, a);
    }
    // The significands where rounding turns on single bits: a last bit
    // alone, all ones, a half and three quarters, a double's bits all ones
    // and the bits below them all ones. Each pair at every distance, every
    // sign and both orders.
    const std::uint64_t edges[] = {one,           one | 1,           all_ones,           all_ones ^ 1,
                                   one | one >> 1, one | all_ones >> 2, all_ones << 11, one | all_ones >> 53};
    for (std::int32_t distance = 0; distance < 72; ++distance)
        for (const std::uint64_t p : edges)
            for (const std::uint64_t q : edges)
                for (int signs = 0; signs < 4; ++signs) {
                    const soft_extended a = finite((signs & 1) != 0, 0, p);
                    const soft_extended b = finite((signs & 2) != 0, -distance, q);
                    const long double x = x87_of_soft(a), y = x87_of_soft(b);
                    expect_as_hardware(a + b, x + y, "sum", a, b);
                    expect_as_hardware(b + a, y + x, "sum", b, a);
                }
}

TEST(SoftExtendedAgainstX87, OperationsWithDoubles)
{
    sample_source s{3};
    for (int i = 0; i < hardware_samples; ++i) {
        const double d = sample_double(s), e = sample_double(s);
        const soft_extended a(d), b(e);
        const long double x = d;
        expect_as_hardware(a, x, "conversion", a, a);
        expect_as_hardware(a * e, x * e, "product", a, b);
        expect_as_hardware(a + e, x + e, "sum", a, b);
        expect_as_hardware(a - e, x - e, "difference", a, b);
        expect_as_hardware(half(a + e), (x + e) / 2, "half sum", a, b);
        expect_as_hardware(magnitude(a - e), std::fabs(x - e), "magnitude", a, b);
        ASSERT_EQ(a * e == 0, x * e == 0) << describe(d) << " * " << describe(e);
        ASSERT_EQ(a * e > 0, x * e > 0) << describe(d) << " * " << describe(e);
        ASSERT_EQ(a * e < 0, x * e < 0) << describe(d) << " * " << describe(e);
        ASSERT_EQ(a < e, x < e) << describe(d) << " < " << describe(e);
    }
}

TEST(SoftExtendedAgainstX87, NaNsPassThroughWithSignAndPayload)
{
    sample_source s{6};
    const auto nan_or_number = [&s]() {
        if (s.below(3) == 0)
            return sample_double(s);
        // Quiet or signalling, either sign, any payload.
        using namespace double_layout;
        return double_of_bits((s.below(2) ? sign_bit : 0) | infinity_bits | s.next() >> (64 - fraction_bits) | s.below(2));
    };
    for (int i = 0; i < 200000; ++i) {
        const double d = nan_or_number();
        // Now and then the same NaN with the other sign: equal significands.
        const double e = s.below(8) == 0 ? -d : nan_or_number();
        const soft_extended a(d), b(e);
        const long double x = d, y = e;
        expect_as_hardware(a, x, "conversion", a, a);
        expect_as_hardware(a * b, x * y, "product", a, b);
        expect_as_hardware(a + b, x + y, "sum", a, b);
        expect_as_hardware(a - b, x - y, "difference", a, b);
        expect_as_hardware(half(a), x / 2, "half", a, a);
        expect_as_hardware(magnitude(a), std::fabs(x), "magnitude", a, a);
        const double got = to_double(a * b), want = static_cast<double>(x * y);
        ASSERT_EQ(bits_of_double(got), bits_of_double(want)) << describe(d) << " * " << describe(e);
    }
}

TEST(SoftExtendedAgainstX87, RoundingToDouble)
{
    sample_source s{4};
    for (int i = 0; i < hardware_samples; ++i) {
        const soft_extended a = sample_extended_for_double(s);
        const double got = to_double(a), want = static_cast<double>(x87_of_soft(a));
        ASSERT_EQ(bits_of_double(got), bits_of_double(want))
            << describe(a) << ": got " << describe(got) << ", hardware " << describe(want);
    }
}

TEST(HalvingOnDoubles, SameBitsAsTheHardware)
{
    expect_halving_on_doubles_as_extended<long double>();
}

TEST(SoftExtendedAgainstX87, PolynomialAndMidpoint)
{
    sample_source s{5};
    for (int i = 0; i < hardware_samples; ++i) {
        const double x = sample_double(s), y = sample_double(s), z = sample_near_cancellation(s);
        ASSERT_TRUE(same_bits_or_both_nan(polynomial<soft_extended>(x), polynomial<long double>(x)))
            << "f(" << describe(x) << ")";
        ASSERT_TRUE(same_bits_or_both_nan(f_software_path(x), polynomial<long double>(x)))
            << "f's path at " << describe(x);
        ASSERT_TRUE(same_bits_or_both_nan(f_software_path(z), polynomial<long double>(z)))
            << "f's path at " << describe(z);
        ASSERT_TRUE(same_bits_or_both_nan(midpoint_of<soft_extended>(x, y), midpoint_of<long double>(x, y)))
            << "midpoint of " << describe(x) << " and " << describe(y);
    }
}

#endif

} // namespace
