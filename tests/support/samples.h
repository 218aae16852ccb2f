// Deterministic samples for checking the extended arithmetic bit for bit.
// Inputs come from integer code only, so every platform and compiler draws
// the same values.
#ifndef NIBUNHOU_TESTS_SAMPLES_H
#define NIBUNHOU_TESTS_SAMPLES_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "bits.h"
#include "arithmetic/double_layout.h"
#include "f_edges.h"
#include "arithmetic/soft_extended.h"

struct sample_source {
    std::uint64_t state;

    // splitmix64
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    std::uint64_t below(std::uint64_t n) { return next() % n; }
};

// A double near a given one, by up to 2^spread units in the last place.
inline double sample_near(sample_source& s, double x, int spread)
{
    const std::uint64_t offset = s.below(std::uint64_t{1} << spread);
    const std::uint64_t bits = bits_of_double(x);
    return double_of_bits(s.below(2) ? bits + offset : bits - offset);
}

// Doubles of every class, weighted towards where this program's results
// are decided: raw bit patterns (NaN and infinity among them), subnormals,
// moderate magnitudes, the root and f's overflow threshold.
inline double sample_double(sample_source& s)
{
    using namespace double_layout;
    const std::uint64_t sign = s.below(2) ? sign_bit : 0;
    const std::uint64_t fraction = s.next() & fraction_mask;
    switch (s.below(8)) {
    case 0:
        return double_of_bits(s.next());
    case 1:
        return double_of_bits(sign | fraction >> s.below(fraction_bits));
    case 2:
        return double_of_bits(sign | (s.below(exponent_field_all_ones) + 1) << fraction_bits | fraction);
    case 3:
    case 4:
        return double_of_bits(sign | (exponent_bias - 40 + s.below(81)) << fraction_bits | fraction);
    case 5:
        return sample_near(s, nearest_double_to_root, 1 + static_cast<int>(s.below(40)));
    case 6:
        return sample_near(s, s.below(2) ? largest_finite_argument : -largest_finite_argument,
                    static_cast<int>(s.below(12)));
    default:
        // Few significant bits: products and sums hit exact ties.
        return double_of_bits(sign | (exponent_bias - 30 + s.below(61)) << fraction_bits
                              | (fraction & (~std::uint64_t{0} << (fraction_bits - s.below(12)))));
    }
}

// Doubles near where f's partial sums cancel (x^5 - 3x^4 at 3, and the
// later sums near 3.7913, 4.0936 and 4.1768) and near the root.
inline double sample_near_cancellation(sample_source& s)
{
    static const double points[] = {3.0, 3.7913, 4.0936, 4.1768, nearest_double_to_root};
    const double at = points[s.below(sizeof points / sizeof points[0])];
    return sample_near(s, s.below(2) ? at : -at, static_cast<int>(s.below(48)));
}

// Finite extended values, exponents kept where products of two of them
// cannot leave the extended range.
inline soft_extended sample_extended(sample_source& s)
{
    const bool negative = s.below(2) != 0;
    const std::int32_t spread = s.below(2) ? 8000 : 70;
    const std::int32_t exponent = static_cast<std::int32_t>(s.below(2 * spread + 1)) - spread;
    std::uint64_t significand = s.next() | std::uint64_t{1} << 63;
    if (s.below(4) == 0)  // short significands, for ties
        significand &= ~std::uint64_t{0} << s.below(64);
    return soft_extended_detail::finite(negative, exponent, significand);
}

// A second operand for sums, close in exponent to the first half of the
// time, so that sums cancel and align in every way.
inline soft_extended sample_extended_against(sample_source& s, const soft_extended& first)
{
    soft_extended x = sample_extended(s);
    if (s.below(2))
        x.parts.exponent = first.parts.exponent - static_cast<std::int32_t>(s.below(140)) + 70;
    return x;
}

// An extended value that rounds to a double near or below the normal
// range, or beyond it, with rounding ties among them.
inline soft_extended sample_extended_for_double(sample_source& s)
{
    soft_extended x = sample_extended(s);
    x.parts.exponent = static_cast<std::int32_t>(s.below(2201)) - 1100;
    const int drop = x.parts.exponent >= -1022 ? 11 : 11 + (-1022 - x.parts.exponent);
    if (drop <= 63 && s.below(3) == 0) {
        const std::uint64_t halfway = std::uint64_t{1} << (drop - 1);
        x.parts.significand = (x.parts.significand & ~((halfway << 1) - 1)) | halfway;
    }
    return x;
}

// Equal as x87 encodings are, NaN signs and payloads included.
inline bool same_value_bits(const soft_extended& a, const soft_extended& b)
{
    if (a.what != b.what)
        return false;
    switch (a.what) {
    case soft_extended::kind::nan:
    case soft_extended::kind::finite:
        return a.parts.negative == b.parts.negative && a.parts.exponent == b.parts.exponent
               && a.parts.significand == b.parts.significand;
    default:
        return a.parts.negative == b.parts.negative;
    }
}

inline std::string describe(const soft_extended& x)
{
    const char* sign = x.parts.negative ? "-" : "+";
    char text[64];
    switch (x.what) {
    case soft_extended::kind::zero:
        return std::string(sign) + "0";
    case soft_extended::kind::infinite:
        return std::string(sign) + "inf";
    case soft_extended::kind::nan:
        std::snprintf(text, sizeof text, "%snan(0x%016llx)", sign,
                      static_cast<unsigned long long>(x.parts.significand));
        return text;
    case soft_extended::kind::finite:
        break;
    }
    std::snprintf(text, sizeof text, "%s0x%016llxp%+d", sign,
                  static_cast<unsigned long long>(x.parts.significand), static_cast<int>(x.parts.exponent) - 63);
    return text;
}

#endif
