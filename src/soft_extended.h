// soft_extended: the x87 double-extended format in software, for platforms
// whose long double is something else.
//
// It holds zero, infinity, NaN or a finite value
//     (-1)^negative * significand * 2^(exponent - 63)
// with a 64-bit significand whose top bit is set (so exponent is that of the
// leading bit). Results are rounded to 64 bits, to nearest with ties to even.
//
// It refuses exponents outside the x87 normal range: this program never
// needs them. f's largest intermediate is DBL_MAX^5 (about 2^5120), the
// smallest non-zero one DBL_TRUE_MIN^5 (2^-5370), and the solver's products
// of two doubles stay within 2^+-2148; the extended range reaches 2^+-16382.
// So no extended result overflows or is subnormal, and the rounding to
// extended asserts it. A NaN keeps its sign and its payload in the
// significand, and passes through operations as it does in the hardware.
#ifndef NIBUNHOU_SOFT_EXTENDED_H
#define NIBUNHOU_SOFT_EXTENDED_H

#include <cassert>
#include <cstdint>

#include "double_layout.h"
#include "wide_arithmetic.h"

struct soft_extended {
    enum class kind : std::uint8_t { zero, finite, infinite, nan };

    kind what = kind::zero;
    bool negative = false;
    std::int32_t exponent = 0;
    std::uint64_t significand = 0;

    soft_extended() = default;
    // Exact, subnormal doubles included: this is how doubles enter sums
    // and products, as they do with long double.
    soft_extended(double x);  // NOLINT(google-explicit-constructor)
};

constexpr std::int32_t soft_extended_min_exponent = -16382;
constexpr std::int32_t soft_extended_max_exponent = 16383;

namespace soft_extended_detail {

using kind = soft_extended::kind;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

inline soft_extended special(kind what, bool negative)
{
    soft_extended r;
    r.what = what;
    r.negative = negative;
    return r;
}

// The one builder of a finite value, for the type and its tests alike: the
// leading bit set and the exponent inside the normal range.
inline soft_extended finite(bool negative, std::int32_t exponent, std::uint64_t significand)
{
    assert((significand & top_bit) != 0);
    assert(exponent >= soft_extended_min_exponent && exponent <= soft_extended_max_exponent);
    soft_extended r;
    r.what = kind::finite;
    r.negative = negative;
    r.exponent = exponent;
    r.significand = significand;
    return r;
}

constexpr std::uint64_t quiet_bit = top_bit >> 1;

// The NaN of an invalid operation (x86's default NaN: negative, quiet, no
// payload).
inline soft_extended invalid()
{
    soft_extended r = special(kind::nan, true);
    r.significand = top_bit | quiet_bit;
    return r;
}

// A NaN operand passes through; of two, the larger significand wins, and of
// two equal ones the positive, as the x87 unit does it. Every NaN held here
// is already quiet: from_double quiets, and invalid() makes a quiet one.
inline soft_extended propagated_nan(const soft_extended& a, const soft_extended& b)
{
    const bool take_b = a.what != kind::nan
                        || (b.what == kind::nan
                            && (b.significand > a.significand
                                || (b.significand == a.significand && !b.negative)));
    return take_b ? b : a;
}

// A significand rounded to 64 bits, and the step its carry adds to the
// exponent.
struct rounded_significand {
    std::uint64_t significand;
    int carry;
};

// The one rounding routine: m, with its top bit set, to its top 64 bits, to
// nearest with ties to even.
inline rounded_significand round_significand(wide m)
{
    assert((m.high & top_bit) != 0);
    // Without a branch, which the data would mispredict half the time: the
    // low word rounds up when it is above half, or at half with an odd high
    // word, that is when adding half - 1 + odd carries out of it.
    const std::uint64_t bias = (top_bit - 1) + (m.high & 1);
    const std::uint64_t up = m.low > ~bias ? 1 : 0;
    // A carry out of all ones leaves 0, and the top bit makes it the next
    // power of two; elsewhere the top bit is set already.
    const std::uint64_t rounded = m.high + up;
    return rounded_significand{rounded | top_bit, rounded == 0 ? 1 : 0};
}

// The value m * 2^(exponent - 127), with the top bit of m set, rounded.
inline soft_extended round_to_extended(bool negative, std::int32_t exponent, wide m)
{
    const rounded_significand r = round_significand(m);
    return finite(negative, exponent + r.carry, r.significand);
}

// The exact product of two significands in [2^63, 2^64), in [2^126, 2^128),
// moved so that its top bit is bit 127; short_by_one says whether it moved.
struct significand_product {
    wide m;
    int short_by_one;
};

inline significand_product product_of_significands(std::uint64_t a, std::uint64_t b)
{
    // Moved by adding to itself, masked to all ones where the top bit is
    // clear: no variable shift, and no branch on the data.
    const wide m = multiply(a, b);
    const std::uint64_t doubling = ~static_cast<std::uint64_t>(static_cast<std::int64_t>(m.high) >> 63);
    return significand_product{add(m, wide{m.high & doubling, m.low & doubling}), static_cast<int>(doubling & 1)};
}

// |a| < |b| for finite values.
inline bool smaller_magnitude(const soft_extended& a, const soft_extended& b)
{
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent;
    return a.significand < b.significand;
}

// Sum of two finite non-zero values, the second's sign already applied.
// A sum whose smaller operand lies more than this many binades below the
// larger returns the larger unchanged: b < 2^(a.exponent - 65) is less than
// half of a's last place even where a is a power of two and the place below
// is half as large, so a + b and a - b round back to a itself.
constexpr std::int32_t beyond_rounding = 65;

inline soft_extended add_finite(soft_extended a, soft_extended b)
{
    if (smaller_magnitude(a, b)) {
        const soft_extended t = a;
        a = b;
        b = t;
    }
    if (a.exponent - b.exponent > beyond_rounding)
        return a;
    // Both significands sit with their top bit at bit 126 of 128, so a
    // carry out of the sum still fits and 63 bits lie below for rounding.
    const wide big{a.significand >> 1, a.significand << 63};
    const wide small = shift_right_jamming(wide{b.significand >> 1, b.significand << 63},
                                           a.exponent - b.exponent);
    std::int32_t exponent = a.exponent + 1;
    wide m;
    if (a.negative == b.negative) {
        m = add(big, small);
        if ((m.high & top_bit) == 0) {
            m = shift_left(m, 1);
            --exponent;
        }
    } else {
        m = subtract(big, small);
        if (is_zero(m))
            return special(kind::zero, false);  // x - x is +0 when rounding to nearest
        const int shift = leading_zeros(m);
        m = shift_left(m, shift);
        exponent -= shift;
    }
    return round_to_extended(a.negative, exponent, m);
}

// The 64-bit significand keeps a double's 53 bits at its top and the 11
// below them for rounding.
constexpr int bits_below_a_double = 64 - (double_layout::fraction_bits + 1);

inline soft_extended from_double(double x)
{
    using namespace double_layout;
    const std::uint64_t bits = bits_of(x);
    const bool negative = (bits & sign_bit) != 0;
    const unsigned field = exponent_field(bits);
    const std::uint64_t fraction = bits & fraction_mask;
    if (field != 0 && field != exponent_field_all_ones)
        return finite(negative, static_cast<int>(field) - exponent_bias,
                      top_bit | fraction << bits_below_a_double);
    if (field == exponent_field_all_ones && fraction == 0)
        return special(kind::infinite, negative);
    if (field == exponent_field_all_ones) {
        soft_extended r = special(kind::nan, negative);
        r.significand = top_bit | quiet_bit | fraction << bits_below_a_double;  // quieted, payload kept
        return r;
    }
    if (fraction == 0)
        return special(kind::zero, negative);
    // Subnormal: normalised, so the leading bit moves to the top.
    const int shift = leading_zeros(fraction);
    return finite(negative, smallest_subnormal_exponent + 63 - shift, fraction << shift);
}

// Products where an operand is zero, infinite or NaN.
inline soft_extended product_of_special(const soft_extended& a, const soft_extended& b)
{
    const bool negative = a.negative != b.negative;
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);
    if (a.what == kind::infinite || b.what == kind::infinite) {
        if (a.what == kind::zero || b.what == kind::zero)
            return invalid();
        return special(kind::infinite, negative);
    }
    return special(kind::zero, negative);
}

// -1, 0 or 1 as a is below, equal to or above b; both ordered (not NaN).
inline int compare_ordered(const soft_extended& a, const soft_extended& b)
{
    const bool a_zero = a.what == kind::zero, b_zero = b.what == kind::zero;
    if (a_zero && b_zero)
        return 0;
    if (a_zero)
        return b.negative ? 1 : -1;
    if (b_zero || a.negative != b.negative)
        return a.negative ? -1 : 1;
    int larger_magnitude;  // of a against b, both of the same sign
    if (a.what == kind::infinite || b.what == kind::infinite)
        larger_magnitude = (a.what == kind::infinite) - (b.what == kind::infinite);
    else if (smaller_magnitude(a, b))
        larger_magnitude = -1;
    else
        larger_magnitude = smaller_magnitude(b, a) ? 1 : 0;
    return a.negative ? -larger_magnitude : larger_magnitude;
}

inline bool unordered(const soft_extended& a, const soft_extended& b)
{
    return a.what == kind::nan || b.what == kind::nan;
}

// Keeps the significand's top (64 - drop) bits, to nearest with ties to
// even; drop is 11 for a normal double result and more below the normal
// range. The result may carry into one more bit.
inline std::uint64_t round_dropping(std::uint64_t significand, int drop)
{
    if (drop > 64)
        return 0;  // below half the smallest subnormal
    const std::uint64_t kept = drop == 64 ? 0 : significand >> drop;
    const std::uint64_t rest = drop == 64 ? significand : significand & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t halfway = std::uint64_t{1} << (drop - 1);
    if (rest > halfway || (rest == halfway && (kept & 1) != 0))
        return kept + 1;
    return kept;
}

} // namespace soft_extended_detail

inline soft_extended::soft_extended(double x) : soft_extended(soft_extended_detail::from_double(x)) {}

inline soft_extended operator*(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    if (a.what != kind::finite || b.what != kind::finite)
        return product_of_special(a, b);
    const significand_product p = product_of_significands(a.significand, b.significand);
    return round_to_extended(a.negative != b.negative, a.exponent + b.exponent + 1 - p.short_by_one, p.m);
}

inline soft_extended operator+(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    if (a.what == kind::finite && b.what == kind::finite)
        return add_finite(a, b);
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);
    if (a.what == kind::infinite || b.what == kind::infinite) {
        if (a.what == kind::infinite && b.what == kind::infinite && a.negative != b.negative)
            return invalid();
        return a.what == kind::infinite ? a : b;
    }
    if (a.what == kind::zero && b.what == kind::zero)
        return special(kind::zero, a.negative && b.negative);
    if (a.what == kind::zero)
        return b;
    return a;  // b is zero
}

inline soft_extended operator-(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);  // a NaN is not negated
    soft_extended negated = b;
    negated.negative = !b.negative;
    return a + negated;
}

// Ordered comparisons: false whenever an operand is NaN; -0 equals +0.
inline bool operator==(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    return !unordered(a, b) && compare_ordered(a, b) == 0;
}

inline bool operator<(const soft_extended& a, const soft_extended& b)
{
    using namespace soft_extended_detail;
    return !unordered(a, b) && compare_ordered(a, b) < 0;
}

inline bool operator>(const soft_extended& a, const soft_extended& b) { return b < a; }

inline soft_extended magnitude(const soft_extended& x)
{
    soft_extended r = x;
    r.negative = false;  // of a NaN too, as the hardware's fabs does
    return r;
}

inline soft_extended half(const soft_extended& x)
{
    using kind = soft_extended::kind;
    soft_extended r = x;
    if (r.what == kind::finite) {
        --r.exponent;
        assert(r.exponent >= soft_extended_min_exponent);
    }
    return r;
}

// Rounds once, from the 64-bit value, to the nearest double (ties to even),
// subnormal results and overflow to infinity included.
inline double to_double(const soft_extended& x)
{
    using namespace soft_extended_detail;
    using namespace double_layout;
    const std::uint64_t sign = x.negative ? sign_bit : 0;
    switch (x.what) {
    case kind::nan:
        return double_of(sign | infinity_bits | x.significand << 1 >> (bits_below_a_double + 1));
    case kind::infinite:
        return double_of(sign | infinity_bits);
    case kind::zero:
        return double_of(sign);
    case kind::finite:
        break;
    }
    if (x.exponent > max_exponent)
        return double_of(sign | infinity_bits);
    if (x.exponent >= min_normal_exponent) {
        // The kept significand includes the leading bit, which adds one to
        // the exponent field; a carry out of rounding moves on to the next
        // binade, or to infinity, by itself.
        const std::uint64_t kept = round_dropping(x.significand, bits_below_a_double);
        const auto field_below = static_cast<std::uint64_t>(x.exponent + exponent_bias - 1);
        return double_of(sign | ((field_below << fraction_bits) + kept));
    }
    // Subnormal: the field is 0 and a carry into the lowest exponent bit
    // makes the smallest normal number, as the encoding wants.
    return double_of(sign | round_dropping(x.significand, bits_below_a_double + (min_normal_exponent - x.exponent)));
}

#endif
