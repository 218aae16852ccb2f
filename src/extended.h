// The arithmetic type of every intermediate value: the x87 double-extended
// format (sign, 15-bit exponent, 64-bit significand with an explicit leading
// bit, round to nearest even, no traps). Stored values stay double; only
// to_double() rounds back.
#ifndef NIBUNHOU_EXTENDED_H
#define NIBUNHOU_EXTENDED_H

#include <cfloat>
#include <cmath>

#if !(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)
#error "long double is not the x87 double-extended format here; results would differ"
#endif

using extended = long double;

inline extended magnitude(extended x) { return std::fabs(x); }

inline double to_double(extended x) { return static_cast<double>(x); }

#endif
