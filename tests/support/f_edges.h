// f's values that decide the program's edges, exactly, for every test that
// checks an f: the unit tests through both extended types, and MPFR.
#ifndef NIBUNHOU_TESTS_F_EDGES_H
#define NIBUNHOU_TESTS_F_EDGES_H

#include <cfloat>
#include <cmath>

// The double nearest to the root: f there is -4.9987791683747673e-14 with
// 64-bit intermediates, -7.105427357601002e-14 with 53-bit ones and
// -5.0093556897483955e-14 with 113-bit ones, so it tells the formats apart.
constexpr double nearest_double_to_root = 4.119828246330092;

// The largest argument whose f is finite (f gives DBL_MAX); the next double
// gives infinity. With both signs reversed the same.
constexpr double largest_finite_argument = 4.476546622757235e61;

struct f_edge {
    double x;
    double f;
};

const f_edge f_edges[] = {
    {0, -10},
    {1, -15},
    {2, -66},
    {3, -139},
    {4, -42},
    {5, 705},
    {-1, -27},
    {nearest_double_to_root, -4.9987791683747673e-14},
    {largest_finite_argument, DBL_MAX},
    {4.476546622757236e61, INFINITY},
    {-largest_finite_argument, -DBL_MAX},
    {-4.476546622757236e61, -INFINITY},
    {0x1p72, 0x1p360},  // far from 1 the other terms no longer count
    {-0x1p72, -0x1p360},
    {0x1p-73, -10},
    // 8x - 8x^2 lies just below 2^-37 and rounds up out of an all-ones
    // significand, carrying into the exponent.
    {0x1.0000000001p-40, -0x1.3fffffffffp+3},
    {1e62, INFINITY},
    {-1e62, -INFINITY},
    {DBL_MAX, INFINITY},
    {-DBL_MAX, -INFINITY},
};

#endif
