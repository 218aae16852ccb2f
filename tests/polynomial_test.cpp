// The polynomial: f checked bit for bit, and the plot text read back. A
// tolerance would hide the very differences (53-, 64- or 113-bit
// intermediates) that decide the solver's edges.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bits.h"
#include "arithmetic/extended.h"
#include "f_edges.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "arithmetic/soft_extended.h"

namespace {

// The table through this build's f and through both types' steps: the
// software type's every platform can run.
void expect_edges(double (*g)(double), const char* which)
{
    for (const f_edge& c : f_edges) {
        const double got = g(c.x);
        EXPECT_EQ(bits_of_double(got), bits_of_double(c.f))
            << which << "(" << describe(c.x) << ") = " << describe(got) << ", want " << describe(c.f);
    }
}

TEST(F, ExactValuesBitForBit)
{
    expect_edges(f, "f");
    expect_edges(polynomial<extended>, "polynomial<extended>");
    expect_edges(polynomial<soft_extended>, "polynomial<soft_extended>");
}

TEST(F, InfiniteArgumentsGiveNaN)
{
    // The sign of that NaN differs between platforms, so only isnan is asked.
    for (double x : {INFINITY, -INFINITY, NAN}) {
        EXPECT_TRUE(std::isnan(f(x)));
        EXPECT_TRUE(std::isnan(polynomial<soft_extended>(x)));
    }
}

TEST(F, NeverZeroAndOneSignChangeAroundTheRoot)
{
    double x = nearest_double_to_root;
    for (int i = 0; i < 1000; ++i)
        x = std::nextafter(x, 0.0);
    int sign_changes = 0;
    double previous = f(x);
    for (int i = 0; i < 2000; ++i) {
        x = std::nextafter(x, INFINITY);
        const double value = f(x);
        ASSERT_NE(value, 0.0) << "at " << describe(x);
        if ((value < 0) != (previous < 0))
            ++sign_changes;
        previous = value;
    }
    EXPECT_EQ(sign_changes, 1);
}

// The plot expression, read back as terms (coefficient, power of x), must
// describe the polynomial that f evaluates.
struct term {
    long coefficient;
    int power;
};

std::vector<term> terms_of(const std::string& expression)
{
    std::vector<term> terms;
    std::size_t at = 0;
    while (at < expression.size()) {
        term t{1, 0};
        if (expression[at] == '+' || expression[at] == '-')
            t.coefficient = expression[at++] == '-' ? -1 : 1;
        for (bool more = true; more;) {
            if (expression[at] == 'x') {
                ++t.power;
                ++at;
            } else {
                std::size_t used = 0;
                t.coefficient *= std::stol(expression.substr(at), &used);
                at += used;
            }
            more = at < expression.size() && expression[at] == '*';
            if (more)
                ++at;
        }
        terms.push_back(t);
    }
    return terms;
}

TEST(PlotExpression, IsTheTextGnuplotGets)
{
    EXPECT_STREQ(plot_expression, "x*x*x*x*x-3*x*x*x*x-3*x*x*x-8*x*x+8*x-10");
}

TEST(PlotExpression, DescribesTheSamePolynomialAsF)
{
    const std::vector<term> terms = terms_of(plot_expression);
    ASSERT_EQ(terms.size(), 6u);
    for (long x = -20; x <= 20; ++x) {
        long sum = 0;
        for (const term& t : terms) {
            long value = t.coefficient;
            for (int i = 0; i < t.power; ++i)
                value *= x;
            sum += value;
        }
        EXPECT_EQ(f(static_cast<double>(x)), static_cast<double>(sum)) << "x = " << x;
    }
}

} // namespace
