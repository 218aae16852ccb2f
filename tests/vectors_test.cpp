// This build's arithmetic, and the software type, against results that the
// x87 hardware gave for the same inputs (make_vectors.cpp). This is what
// checks platforms that have neither x87 long double nor MPFR.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "solve/bisection.h"
#include "extended_products.h"
#include "arithmetic/extended.h"
#include "bits.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"

namespace {

void expect_same(double got, std::uint64_t want, const std::string& what)
{
    EXPECT_TRUE(same_bits_or_both_nan(got, double_of_bits(want)))
        << what << ": got " << describe(got) << ", x87 " << describe(double_of_bits(want));
}

TEST(X87Vectors, ThisBuildAndTheSoftwareTypeGiveTheHardwareResults)
{
    std::FILE* in = std::fopen(NIBUNHOU_VECTORS_FILE, "r");
    ASSERT_NE(in, nullptr) << NIBUNHOU_VECTORS_FILE;
    char line[256];
    int checked = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        char op[16];
        std::uint64_t a = 0, b = 0, c = 0;
        int zero = 0, positive = 0, negative = 0, narrower = 0;
        if (line[0] == '#' || std::sscanf(line, "%15s", op) != 1)
            continue;
        const std::string what = line;
        if (std::strcmp(op, "f") == 0) {
            ASSERT_EQ(std::sscanf(line, "f %" SCNx64 " %" SCNx64, &a, &b), 2) << what;
            expect_same(f(double_of_bits(a)), b, "f " + what);
            expect_same(polynomial<soft_extended>(double_of_bits(a)), b, "soft f " + what);
        } else if (std::strcmp(op, "mid") == 0) {
            ASSERT_EQ(std::sscanf(line, "mid %" SCNx64 " %" SCNx64 " %" SCNx64, &a, &b, &c), 3) << what;
            const double x = double_of_bits(a), y = double_of_bits(b);
            expect_same(midpoint_of<extended>(x, y), c, "midpoint " + what);
            expect_same(midpoint_of<soft_extended>(x, y), c, "soft midpoint " + what);
            expect_same(midpoint_on_doubles<extended>(x, y), c, "midpoint on doubles " + what);
            expect_same(midpoint_on_doubles<soft_extended>(x, y), c, "soft midpoint on doubles " + what);
        } else if (std::strcmp(op, "width") == 0) {
            ASSERT_EQ(std::sscanf(line, "width %" SCNx64 " %" SCNx64 " %d", &a, &b, &narrower), 3) << what;
            const double x = double_of_bits(a), y = double_of_bits(b);
            EXPECT_EQ(narrower_than_tolerance<extended>(x, y), narrower != 0) << what;
            EXPECT_EQ(narrower_than_tolerance<soft_extended>(x, y), narrower != 0) << "soft " << what;
            EXPECT_EQ(narrower_on_doubles<extended>(x, y, bisection_tolerance), narrower != 0) << "on doubles " << what;
            EXPECT_EQ(narrower_on_doubles<soft_extended>(x, y, bisection_tolerance), narrower != 0)
                << "soft on doubles " << what;
        } else if (std::strcmp(op, "product") == 0) {
            ASSERT_EQ(std::sscanf(line, "product %" SCNx64 " %" SCNx64 " %d %d %d", &a, &b, &zero,
                                  &positive, &negative), 5) << what;
            const double x = double_of_bits(a), y = double_of_bits(b);
            EXPECT_EQ(extended_product_is_zero<extended>(x, y), zero != 0) << what;
            EXPECT_EQ(extended_product_is_positive<extended>(x, y), positive != 0) << what;
            EXPECT_EQ(extended_product_is_negative<extended>(x, y), negative != 0) << what;
            EXPECT_EQ(extended_product_is_zero<soft_extended>(x, y), zero != 0) << "soft " << what;
            EXPECT_EQ(extended_product_is_positive<soft_extended>(x, y), positive != 0) << "soft " << what;
            EXPECT_EQ(extended_product_is_negative<soft_extended>(x, y), negative != 0) << "soft " << what;
            // And as the halving reads them, from the factors.
            EXPECT_EQ(product_is_zero(x, y), zero != 0) << "factors " << what;
            EXPECT_EQ(product_is_positive(x, y), positive != 0) << "factors " << what;
            EXPECT_EQ(product_is_negative(x, y), negative != 0) << "factors " << what;
        } else {
            ADD_FAILURE() << "unknown line " << what;
        }
        ++checked;
    }
    std::fclose(in);
    EXPECT_EQ(checked, 10000);
}

} // namespace
