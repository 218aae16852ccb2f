// unpacked_extended: a finite x87 double-extended number taken apart, and
// the one finite core of the software arithmetic: the sum, the product,
// the rounding to extended, the rounding to double (the pack), and the
// unpack of a double. The software type puts its zeros, infinities and
// NaNs around this core; f's own path calls it directly.
//
// It holds
//     (-1)^negative * significand * 2^(exponent - 63)
// with the significand's top bit set, so that exponent is the leading
// bit's; or a zero, whose significand is 0 (a sum's exact cancellation
// gives +0 this way). The core's operations take non-zero values and
// refuse what this program never makes: an exponent outside the x87 normal
// range. f's largest intermediate is DBL_MAX^5 (about 2^5120), its smallest
// non-zero one DBL_TRUE_MIN^5 (2^-5370), and the halving's products of two
// doubles stay within 2^+-2148, while the extended range reaches 2^+-16382;
// so no result overflows or is subnormal, and the rounding to extended
// asserts it. Every operation rounds once, to nearest with ties to even.
#ifndef NIBUNHOU_UNPACKED_EXTENDED_H
#define NIBUNHOU_UNPACKED_EXTENDED_H

#include <cassert>
#include <cstdint>

#include "arithmetic/double_layout.h"
#include "arithmetic/wide_arithmetic.h"

struct unpacked_extended {
    std::uint64_t significand;
    std::int32_t exponent;
    bool negative;
};

constexpr std::int32_t extended_min_exponent = -16382;
constexpr std::int32_t extended_max_exponent = 16383;

namespace unpacked_extended_detail {

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// The 64-bit significand keeps a double's 53 bits at its top and the 11
// below them for rounding.
constexpr int bits_below_a_double = 64 - (double_layout::fraction_bits + 1);

// A sum whose smaller operand lies more than this many binades below the
// larger returns the larger unchanged: b < 2^(a.exponent - 65) is less than
// half of a's last place even where a is a power of two and the place below
// is half as large, so a + b and a - b round back to a itself.
constexpr std::int32_t beyond_rounding = 65;

inline bool is_normalised(const unpacked_extended& x) { return (x.significand & top_bit) != 0; }

} // namespace unpacked_extended_detail

// The one rounding to extended: m * 2^(exponent - 127), with the top bit of
// m set, to its top 64 bits, to nearest with ties to even.
inline unpacked_extended round_to_extended(bool negative, std::int32_t exponent, wide_arithmetic::wide m)
{
    using unpacked_extended_detail::top_bit;
    assert((m.high & top_bit) != 0);
    // Without a branch, which the data would mispredict half the time: the
    // low word rounds up when it is above half, or at half with an odd high
    // word. Or-ing the odd bit into it decides both with one comparison: it
    // lifts exactly half above half and leaves every other word on its side.
    const std::uint64_t up = (m.low | (m.high & 1)) > top_bit ? 1 : 0;
    unpacked_extended r{m.high + up, exponent, negative};
    // A carry out of all ones leaves 0: the next power of two. It needs
    // 64 ones in a row, so the branch is as good as never taken.
    if (r.significand == 0) {
        r.significand = top_bit;
        ++r.exponent;
    }
    assert(r.exponent >= extended_min_exponent && r.exponent <= extended_max_exponent);
    return r;
}

// m * 2^(exponent - 127), with m in [2^126, 2^128), as the exact products
// and the differences of operands more than a binade apart are: at most one
// bit to move before rounding. It is moved by adding m to itself, masked to
// all ones where bit 127 is clear: no variable shift, and no branch on the
// data.
inline unpacked_extended round_from_top_two_bits(bool negative, std::int32_t exponent, wide_arithmetic::wide m)
{
    using namespace wide_arithmetic;
    assert((m.high >> 62) != 0);
    const std::uint64_t doubling = ~static_cast<std::uint64_t>(static_cast<std::int64_t>(m.high) >> 63);
    return round_to_extended(negative, exponent - static_cast<std::int32_t>(doubling & 1),
                             add(m, wide{m.high & doubling, m.low & doubling}));
}

// a * b, both non-zero.
inline unpacked_extended product(unpacked_extended a, unpacked_extended b)
{
    assert(unpacked_extended_detail::is_normalised(a) && unpacked_extended_detail::is_normalised(b));
    return round_from_top_two_bits(a.negative != b.negative, a.exponent + b.exponent + 1,
                                   wide_arithmetic::multiply(a.significand, b.significand));
}

// a - |b| for a and b of opposite signs, b at most one binade below a
// (distance 0 or 1): the one case where a difference can cancel more than
// one bit, and the one where nothing needs rounding. The exact difference
// is m plus half of a's last place where b's last bit was shifted out; m
// is moved up to the top, and that half with it, into the bit the move
// frees. Only at distance 1 without cancellation is there no bit free:
// then the half is a tie, to even. An exact cancellation gives +0.
inline unpacked_extended close_difference(unpacked_extended a, unpacked_extended b, std::int32_t distance)
{
    using namespace unpacked_extended_detail;
    assert(distance == 0 || distance == 1);
    const std::uint64_t half = b.significand & static_cast<std::uint64_t>(distance);
    std::uint64_t m = a.significand - (b.significand >> distance) - half;
    if (distance == 0) {
        // Negative where b's significand was the larger, and then negated;
        // without a branch, since near a root f's last difference goes
        // either way.
        const std::uint64_t below_zero = static_cast<std::uint64_t>(static_cast<std::int64_t>(m) >> 63);
        m = (m ^ below_zero) - below_zero;
        a.negative = a.negative != (below_zero != 0);
    }
    if (m == 0)
        return half != 0 ? unpacked_extended{top_bit, a.exponent - 64, a.negative} : unpacked_extended{0, 0, false};
    const int shift = wide_arithmetic::leading_zeros(m);
    const std::uint64_t tie_up = half & m & (m >> 63);
    const unpacked_extended r{((m << shift) | ((half << shift) >> 1)) + tie_up, a.exponent - shift, a.negative};
    assert(r.exponent >= extended_min_exponent);
    return r;
}

// a + b, both non-zero; an exact cancellation gives +0, as rounding to
// nearest has it.
inline unpacked_extended sum(unpacked_extended a, unpacked_extended b)
{
    using namespace wide_arithmetic;
    using namespace unpacked_extended_detail;
    assert(is_normalised(a) && is_normalised(b));
    // Ordered by exponent alone; at equal exponents a difference may come
    // out negative, and close_difference negates it. In each of f's sums
    // the order of the exponents is mostly the same from call to call, so
    // the branch costs little, and it saves comparing whole magnitudes.
    if (a.exponent < b.exponent) {
        const unpacked_extended t = a;
        a = b;
        b = t;
    }
    const std::int32_t distance = a.exponent - b.exponent;
    if (a.negative != b.negative && distance <= 1)
        return close_difference(a, b, distance);
    // a at the top of 128 bits, b aligned below it. Below a distance of 63
    // nothing is shifted out, and two shifts place b; beyond rounding b
    // changes nothing; between them the bits shifted out are folded into
    // the lowest, so that rounding still sees that something was lost.
    wide small;
    if (distance < 63) {
        small = wide{b.significand >> distance, (b.significand << 1) << (63 - distance)};
    } else {
        if (distance > beyond_rounding)
            return a;
        small = shift_right_jamming(wide{b.significand, 0}, distance);
    }
    if (a.negative == b.negative) {
        // A carry out of the top is moved back in, with the bit it pushes
        // out folded into the lowest.
        const wide m{a.significand + small.high, small.low};
        if (m.high < a.significand) {
            const std::uint64_t low = (m.high << 63) | (m.low >> 1) | (m.low & 1);
            return round_to_extended(a.negative, a.exponent + 1, wide{top_bit | m.high >> 1, low});
        }
        return round_to_extended(a.negative, a.exponent, m);
    }
    // Two binades or more below a, b is less than half of a's binade's
    // floor, so the difference is at least that half: its top bit is bit
    // 127 or 126. a's low word is 0, so the borrow is whether b's is not.
    return round_from_top_two_bits(a.negative, a.exponent,
                                   wide{a.significand - small.high - (small.low != 0 ? 1 : 0), 0 - small.low});
}

// A finite non-zero double, exactly: its 53 bits at the top of the 64, and
// a subnormal one normalised, so that its leading bit moves to the top.
inline unpacked_extended unpacked(double x)
{
    using namespace double_layout;
    using unpacked_extended_detail::bits_below_a_double;
    const std::uint64_t bits = bits_of(x);
    const unsigned field = exponent_field(bits);
    const bool negative = (bits & sign_bit) != 0;
    const std::uint64_t fraction = bits & fraction_mask;
    assert(field != exponent_field_all_ones && (bits << 1) != 0);
    // Normal: the fraction moved up leaves the field's lowest bit where the
    // hidden bit goes, at the top, and the hidden bit is set over it.
    if (field != 0)
        return unpacked_extended{bits << bits_below_a_double | hidden_bit << bits_below_a_double,
                                 static_cast<std::int32_t>(field) - exponent_bias, negative};
    const int shift = wide_arithmetic::leading_zeros(fraction);
    return unpacked_extended{fraction << shift, smallest_subnormal_exponent + 63 - shift, negative};
}

// The one rounding to double, and the pack: to nearest with ties to even,
// subnormal results and overflow to infinity included; a zero keeps its
// sign.
inline double rounded_to_double(unpacked_extended x)
{
    using namespace double_layout;
    using unpacked_extended_detail::bits_below_a_double;
    const std::uint64_t sign = x.negative ? sign_bit : 0;
    if (x.significand == 0)
        return double_of(sign);
    if (x.exponent > max_exponent)
        return double_of(sign | infinity_bits);
    // The kept significand includes the leading bit, which adds one to the
    // exponent field, so the field is written one below. Below the normal
    // range the field is 0, more bits are dropped, and a carry into the
    // lowest exponent bit makes the smallest normal number, as the encoding
    // wants.
    int drop = bits_below_a_double;
    std::uint64_t field_below = static_cast<std::uint64_t>(x.exponent + exponent_bias - 1);
    if (x.exponent < min_normal_exponent) {
        drop += min_normal_exponent - x.exponent;
        field_below = 0;
        if (drop > 64)
            return double_of(sign);  // below half the smallest subnormal
        if (drop == 64)  // the smallest subnormal, or 0 from half of it
            return double_of(sign | (x.significand > unpacked_extended_detail::top_bit ? 1 : 0));
    }
    const std::uint64_t kept = x.significand >> drop;
    const std::uint64_t rest = x.significand & ((std::uint64_t{1} << drop) - 1);
    // Up when rest is above half, or at half with kept odd, which is when
    // adding half - 1 + odd carries into the kept bits. A carry out of the
    // kept bits moves on to the next binade, or to infinity, by itself.
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    const std::uint64_t up = (rest + (half - 1) + (kept & 1)) >> drop;
    return double_of(sign | ((field_below << fraction_bits) + kept + up));
}

#endif
