#include "soft_extended.h"

#include <cassert>
#include <cstring>

namespace {

using kind = soft_extended::kind;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

soft_extended special(kind what, bool negative)
{
    soft_extended r;
    r.what = what;
    r.negative = negative;
    return r;
}

constexpr std::uint64_t quiet_bit = top_bit >> 1;

// The NaN of an invalid operation (x86's default NaN: negative, quiet, no
// payload).
soft_extended invalid()
{
    soft_extended r = special(kind::nan, true);
    r.significand = top_bit | quiet_bit;
    return r;
}

// A NaN operand passes through, quieted; of two, the larger significand
// wins, and of two equal ones the positive, as the x87 unit does it.
soft_extended propagated_nan(const soft_extended& a, const soft_extended& b)
{
    soft_extended r = a;
    const std::uint64_t a_quiet = a.significand | quiet_bit, b_quiet = b.significand | quiet_bit;
    if (a.what != kind::nan
        || (b.what == kind::nan
            && (b_quiet > a_quiet || (b_quiet == a_quiet && !b.negative))))
        r = b;
    r.significand |= quiet_bit;
    return r;
}

// A 128-bit unsigned integer as two halves; enough for exact products of
// two significands and for sums aligned below them.
struct wide {
    std::uint64_t high;
    std::uint64_t low;
};

wide multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t a_lo = a & 0xffffffffu, a_hi = a >> 32;
    const std::uint64_t b_lo = b & 0xffffffffu, b_hi = b >> 32;
    const std::uint64_t lo_lo = a_lo * b_lo;
    const std::uint64_t hi_lo = a_hi * b_lo;
    const std::uint64_t lo_hi = a_lo * b_hi;
    const std::uint64_t hi_hi = a_hi * b_hi;
    const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xffffffffu) + lo_hi;
    return wide{hi_hi + (hi_lo >> 32) + (middle >> 32), (middle << 32) | (lo_lo & 0xffffffffu)};
}

wide add(wide a, wide b)
{
    const std::uint64_t low = a.low + b.low;
    return wide{a.high + b.high + (low < a.low ? 1 : 0), low};
}

wide subtract(wide a, wide b)
{
    return wide{a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

bool is_zero(wide a) { return a.high == 0 && a.low == 0; }

wide shift_left(wide a, int count)
{
    if (count == 0)
        return a;
    if (count >= 64)
        return wide{a.low << (count - 64), 0};
    return wide{(a.high << count) | (a.low >> (64 - count)), a.low << count};
}

// Shifts right, folding every bit shifted out into the lowest bit, so that
// rounding still sees that something was lost.
wide shift_right_jamming(wide a, int count)
{
    if (count == 0)
        return a;
    if (count >= 128)
        return wide{0, is_zero(a) ? 0u : 1u};
    wide r;
    std::uint64_t lost;
    if (count >= 64) {
        r = wide{0, count == 64 ? a.high : a.high >> (count - 64)};
        lost = a.low | (count == 64 ? 0 : a.high << (128 - count));
    } else {
        r = wide{a.high >> count, (a.low >> count) | (a.high << (64 - count))};
        lost = a.low << (64 - count);
    }
    r.low |= lost != 0 ? 1 : 0;
    return r;
}

int leading_zeros(std::uint64_t x)
{
    int n = 0;
    for (; (x & top_bit) == 0; x <<= 1)
        ++n;
    return n;
}

// The one rounding routine: the value m * 2^(exponent - 127), with the top
// bit of m set, to a 64-bit significand, to nearest with ties to even.
soft_extended round_to_extended(bool negative, std::int32_t exponent, wide m)
{
    assert((m.high & top_bit) != 0);
    std::uint64_t significand = m.high;
    if (m.low > top_bit || (m.low == top_bit && (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) {
            significand = top_bit;
            ++exponent;
        }
    }
    assert(exponent >= soft_extended_min_exponent && exponent <= soft_extended_max_exponent);
    soft_extended r;
    r.what = kind::finite;
    r.negative = negative;
    r.exponent = exponent;
    r.significand = significand;
    return r;
}

// |a| < |b| for finite values.
bool smaller_magnitude(const soft_extended& a, const soft_extended& b)
{
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent;
    return a.significand < b.significand;
}

// Sum of two finite non-zero values, the second's sign already applied.
soft_extended add_finite(soft_extended a, soft_extended b)
{
    if (smaller_magnitude(a, b)) {
        const soft_extended t = a;
        a = b;
        b = t;
    }
    // Both significands sit with their top bit at bit 126 of 128, so a
    // carry out of the sum still fits and 63 bits lie below for rounding.
    const wide big = shift_right_jamming(wide{a.significand, 0}, 1);
    const wide small = shift_right_jamming(wide{b.significand, 0}, 1 + (a.exponent - b.exponent));
    wide m = a.negative == b.negative ? add(big, small) : subtract(big, small);
    if (is_zero(m))
        return special(kind::zero, false);  // x - x is +0 when rounding to nearest
    std::int32_t exponent = a.exponent + 1;
    const int shift = m.high != 0 ? leading_zeros(m.high) : 64 + leading_zeros(m.low);
    m = shift_left(m, shift);
    exponent -= shift;
    return round_to_extended(a.negative, exponent, m);
}

} // namespace

soft_extended::soft_extended(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    negative = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7ff) {
        what = fraction == 0 ? kind::infinite : kind::nan;
        if (what == kind::nan)
            significand = top_bit | quiet_bit | fraction << 11;  // quieted, payload kept
        return;
    }
    if (field == 0 && fraction == 0) {
        what = kind::zero;
        return;
    }
    what = kind::finite;
    if (field == 0) {
        const int shift = leading_zeros(fraction);
        significand = fraction << shift;
        exponent = -1074 + 63 - shift;
    } else {
        significand = (fraction | (std::uint64_t{1} << 52)) << 11;
        exponent = field - 1023;
    }
}

soft_extended operator*(const soft_extended& a, const soft_extended& b)
{
    const bool negative = a.negative != b.negative;
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);
    if (a.what == kind::infinite || b.what == kind::infinite) {
        if (a.what == kind::zero || b.what == kind::zero)
            return invalid();
        return special(kind::infinite, negative);
    }
    if (a.what == kind::zero || b.what == kind::zero)
        return special(kind::zero, negative);

    wide m = multiply(a.significand, b.significand);
    std::int32_t exponent = a.exponent + b.exponent + 1;
    if ((m.high & top_bit) == 0) {
        m = shift_left(m, 1);
        --exponent;
    }
    return round_to_extended(negative, exponent, m);
}

soft_extended operator+(const soft_extended& a, const soft_extended& b)
{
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
    if (b.what == kind::zero)
        return a;
    return add_finite(a, b);
}

soft_extended operator-(const soft_extended& a, const soft_extended& b)
{
    if (a.what == kind::nan || b.what == kind::nan)
        return propagated_nan(a, b);  // a NaN is not negated
    soft_extended negated = b;
    negated.negative = !b.negative;
    return a + negated;
}

namespace {

// -1, 0 or 1 as a is below, equal to or above b; both ordered (not NaN).
int compare_ordered(const soft_extended& a, const soft_extended& b)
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

bool unordered(const soft_extended& a, const soft_extended& b)
{
    return a.what == kind::nan || b.what == kind::nan;
}

} // namespace

bool operator==(const soft_extended& a, const soft_extended& b)
{
    return !unordered(a, b) && compare_ordered(a, b) == 0;
}

bool operator<(const soft_extended& a, const soft_extended& b)
{
    return !unordered(a, b) && compare_ordered(a, b) < 0;
}

bool operator>(const soft_extended& a, const soft_extended& b) { return b < a; }

soft_extended magnitude(const soft_extended& x)
{
    soft_extended r = x;
    r.negative = false;  // of a NaN too, as the hardware's fabs does
    return r;
}

soft_extended half(const soft_extended& x)
{
    soft_extended r = x;
    if (r.what == kind::nan)
        r.significand |= quiet_bit;
    if (r.what == kind::finite) {
        --r.exponent;
        assert(r.exponent >= soft_extended_min_exponent);
    }
    return r;
}

namespace {

double from_bits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Keeps the significand's top (64 - drop) bits, to nearest with ties to
// even; drop is 11 for a normal double result and more below the normal
// range. The result may carry into one more bit.
std::uint64_t round_dropping(std::uint64_t significand, int drop)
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

} // namespace

double to_double(const soft_extended& x)
{
    const std::uint64_t sign = x.negative ? top_bit : 0;
    const std::uint64_t infinity = 0x7ff0000000000000u;
    switch (x.what) {
    case kind::nan:
        return from_bits(sign | infinity | x.significand << 1 >> 12);
    case kind::infinite:
        return from_bits(sign | infinity);
    case kind::zero:
        return from_bits(sign);
    case kind::finite:
        break;
    }
    if (x.exponent > 1023)
        return from_bits(sign | infinity);
    if (x.exponent >= -1022) {
        // The kept significand includes the leading bit, which adds one to
        // the exponent field; a carry out of rounding moves on to the next
        // binade, or to infinity, by itself.
        const std::uint64_t kept = round_dropping(x.significand, 11);
        return from_bits(sign | ((static_cast<std::uint64_t>(x.exponent + 1022) << 52) + kept));
    }
    // Subnormal: the field is 0 and a carry into bit 52 makes the smallest
    // normal number, as the encoding wants.
    return from_bits(sign | round_dropping(x.significand, 11 + (-1022 - x.exponent)));
}
