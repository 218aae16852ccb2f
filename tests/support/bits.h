// Doubles as bit patterns, for checks that a tolerance would weaken: the
// differences between 53-, 64- and 113-bit intermediates are last-bit ones.
#ifndef NIBUNHOU_TESTS_BITS_H
#define NIBUNHOU_TESTS_BITS_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "arithmetic/double_layout.h"

inline double double_of_bits(std::uint64_t bits) { return double_layout::double_of(bits); }

inline std::uint64_t bits_of_double(double x) { return double_layout::bits_of(x); }

// The same double to the bit, or NaN both: where a NaN's sign and payload
// are not the point (MPFR has neither; platforms differ in them).
inline bool same_bits_or_both_nan(double got, double want)
{
    if (std::isnan(want))
        return std::isnan(got);
    return bits_of_double(got) == bits_of_double(want);
}

inline std::string describe(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%a (0x%016llx)", x,
                  static_cast<unsigned long long>(bits_of_double(x)));
    return text;
}

#endif
