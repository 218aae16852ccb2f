// The operations the program asks of its extended type, for long double.
#ifndef NIBUNHOU_LONG_DOUBLE_OPS_H
#define NIBUNHOU_LONG_DOUBLE_OPS_H

#include <cmath>

inline long double magnitude(long double x) { return std::fabs(x); }

inline long double half(long double x) { return x / 2; }

inline double to_double(long double x) { return static_cast<double>(x); }

#endif
