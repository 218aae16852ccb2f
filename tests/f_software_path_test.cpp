// f's own path in software builds (f_software_path.h) against the general
// software type, on every platform.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "f_edges.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"
#include "solve/f_software_path.h"

namespace {

// f's own path gives the general type's bits, on every platform: the
// samples, where the partial sums cancel, where the path stops summing,
// f's edges, and the special arguments it hands on to the general type.
TEST(FSoftwarePath, SameBitsAsTheGeneralType)
{
    sample_source s{6};
    auto expect_same = [](double x) {
        ASSERT_EQ(bits_of_double(f_software_path(x)), bits_of_double(polynomial<soft_extended>(x)))
            << "f(" << describe(x) << ")";
    };
    for (int i = 0; i < 1000000; ++i) {
        expect_same(sample_double(s));
        expect_same(sample_near_cancellation(s));
    }
    // Both sides of where the path stops summing, 2^72 and 2^-72, and of
    // where it stops multiplying, 2^205.
    for (double edge : {0x1p72, -0x1p72, 0x1p-72, -0x1p-72, 0x1p205, -0x1p205})
        for (int i = 0; i < 20000; ++i)
            expect_same(sample_near(s, edge, 53));
    for (const f_edge& c : f_edges)
        expect_same(c.x);
    const double specials[] = {0.0,      -0.0,      DBL_TRUE_MIN, -DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                               DBL_MIN,  INFINITY,  -INFINITY,    NAN,      -NAN,
                               3.0,      -3.0};
    for (double x : specials)
        expect_same(x);
}

} // namespace
