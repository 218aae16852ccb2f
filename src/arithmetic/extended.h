// The arithmetic type of every intermediate value: the x87 double-extended
// format (sign, 15-bit exponent, 64-bit significand with an explicit leading
// bit, round to nearest even, no traps). Stored values stay double; only
// to_double() rounds back.
//
// Native long double where it is that format; elsewhere, or when the build
// asks for it, the same format in software.
#ifndef NIBUNHOU_EXTENDED_H
#define NIBUNHOU_EXTENDED_H

#include "arithmetic/long_double_ops.h"
#include "arithmetic/soft_extended.h"
#include "arithmetic/x87_format.h"

#if NIBUNHOU_SOFT_EXTENDED

using extended = soft_extended;

#else

#if !LONG_DOUBLE_IS_X87_FORMAT
#error "long double is not the x87 double-extended format here: build with NIBUNHOU_SOFT_EXTENDED"
#endif

using extended = long double;

#endif

#endif
