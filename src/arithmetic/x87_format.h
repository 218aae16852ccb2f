// Whether long double is the x87 double-extended format: the one test of
// it, shared by the build's configuration, the program and the tests.
#ifndef NIBUNHOU_X87_FORMAT_H
#define NIBUNHOU_X87_FORMAT_H

#include <cfloat>

#define LONG_DOUBLE_IS_X87_FORMAT (LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384)

#endif
