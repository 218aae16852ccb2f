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
// So no extended result overflows or is subnormal, and the one rounding
// routine asserts it. A NaN keeps its sign and its payload in the
// significand, and passes through operations as it does in the hardware.
#ifndef NIBUNHOU_SOFT_EXTENDED_H
#define NIBUNHOU_SOFT_EXTENDED_H

#include <cstdint>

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

soft_extended operator*(const soft_extended& a, const soft_extended& b);
soft_extended operator+(const soft_extended& a, const soft_extended& b);
soft_extended operator-(const soft_extended& a, const soft_extended& b);

// Ordered comparisons: false whenever an operand is NaN; -0 equals +0.
bool operator==(const soft_extended& a, const soft_extended& b);
bool operator<(const soft_extended& a, const soft_extended& b);
bool operator>(const soft_extended& a, const soft_extended& b);

soft_extended magnitude(const soft_extended& x);
soft_extended half(const soft_extended& x);

// Rounds once, from the 64-bit value, to the nearest double (ties to even),
// subnormal results and overflow to infinity included.
double to_double(const soft_extended& x);

#endif
