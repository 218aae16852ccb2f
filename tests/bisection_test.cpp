#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "solve/bisection.h"
#include "bits.h"
#include "extended_products.h"
#include "arithmetic/extended.h"
#include "dialogue/outcome_messages.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"
#include "solve/f_software_path.h"
#include "arithmetic/x87_format.h"

namespace {

std::string six_decimals(double x)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f", x);
    return text;
}

TEST(Midpoint, SumIsExtendedThenRoundedTwice)
{
    // A sum in double would give 0.5 + 2^-53.
    EXPECT_EQ(midpoint_of<extended>(1.0, 0x1p-53 + 0x1p-80), 0.5);
    EXPECT_EQ(midpoint_of<extended>(0x1p-53 + 0x1p-80, 1.0), 0.5);
    // No overflow at the ends of the double range.
    EXPECT_EQ(midpoint_of<extended>(DBL_MAX, DBL_MAX), DBL_MAX);
    EXPECT_EQ(midpoint_of<extended>(-1e308, 1e308), 0.0);
    EXPECT_EQ(midpoint_of<extended>(4, 5), 4.5);
    EXPECT_TRUE(std::isnan(midpoint_of<extended>(INFINITY, -INFINITY)));
    EXPECT_TRUE(std::isnan(midpoint_of<extended>(NAN, 1)));
}

TEST(Midpoint, EndsCloseForGood)
{
    struct row {
        double a, b;
        bool close;
    };
    const bool rounds_once = FLT_EVAL_METHOD == 0;
    const row rows[] = {
        {4, 5, rounds_once},
        {-5, -4, rounds_once},
        {1, 0x1p10, rounds_once},              // 2^10 apart
        {1, 0x1p10 + 0x1p-42, false},          // just over
        {0x1p1022, 0x1p1022, rounds_once},     // the sum 2^1023, finite
        {0x1p1022 + 0x1p970, 0x1p1022, false}, // beyond the bound that keeps sums finite
        {0x1p-1074, 0x1p-1070, rounds_once},   // subnormals sum exactly
        {0, 5, false},                         // a zero end moves far
        {-4, 5, false},
        {4, INFINITY, false},
        {4, NAN, false},
        {NAN, NAN, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(ends_close(r.a, r.b), r.close) << r.a << ", " << r.b;
        EXPECT_EQ(ends_close(r.b, r.a), r.close) << r.b << ", " << r.a;
    }
}

TEST(Width, StrictAgainstTheDoubleTolerance)
{
    EXPECT_FALSE(narrower_than_tolerance<extended>(0, 1e-6)) << "equal width must not stop";
    EXPECT_FALSE(narrower_than_tolerance<extended>(1e-6, 0));
    EXPECT_TRUE(narrower_than_tolerance<extended>(0, std::nextafter(1e-6, 0.0)));
    EXPECT_TRUE(narrower_than_tolerance<extended>(4.119828, 4.1198285));
    EXPECT_FALSE(narrower_than_tolerance<extended>(4, 4.0000011));
}

TEST(Width, DifferenceIsNotRoundedToDouble)
{
    // 1e-6 - 2^-80 rounds to 1e-6 as a double, which is not narrower.
    EXPECT_TRUE(narrower_than_tolerance<extended>(0x1p-80, 1e-6));
}

TEST(Width, ToleranceIsTheDoubleNotTheExtended1e6)
{
    // This width, 1e-6 + 2^-75, lies between the double 1e-6 and the
    // extended 1e-6L (1e-6 exceeds its double by about 4.5e-23).
#if LONG_DOUBLE_IS_X87_FORMAT
    ASSERT_LT(std::fabs(-0x1p-75L - 1e-6), 1e-6L);
    ASSERT_GT(std::fabs(-0x1p-75L - 1e-6), 1e-6);
#endif
    EXPECT_FALSE(narrower_than_tolerance<extended>(-0x1p-75, 1e-6));
}

TEST(Width, NaNAndInfiniteBoundsNeverConverge)
{
    EXPECT_FALSE(narrower_than_tolerance<extended>(NAN, 1));
    EXPECT_FALSE(narrower_than_tolerance<extended>(1, NAN));
    EXPECT_FALSE(narrower_than_tolerance<extended>(INFINITY, INFINITY));
    EXPECT_FALSE(narrower_than_tolerance<extended>(4, INFINITY));
}

struct product_case {
    double a, b;
    bool zero, positive, negative;
};

TEST(ProductSigns, ExtendedRangeInfinitiesAndNaN)
{
    const product_case cases[] = {
        // Would underflow to zero, or overflow, in double.
        {DBL_TRUE_MIN, DBL_TRUE_MIN, false, true, false},
        {DBL_TRUE_MIN, -DBL_TRUE_MIN, false, false, true},
        {DBL_MAX, DBL_MAX, false, true, false},
        {-DBL_MAX, DBL_MAX, false, false, true},
        {0.0, 5.0, true, false, false},
        {-0.0, 5.0, true, false, false},
        {INFINITY, -1.0, false, false, true},
        {-INFINITY, -INFINITY, false, true, false},
        // Infinity times zero, and any NaN, give a NaN product: no test holds.
        {INFINITY, 0.0, false, false, false},
        {NAN, 1.0, false, false, false},
        {1.0, NAN, false, false, false},
    };
    for (const product_case& c : cases) {
        EXPECT_EQ(extended_product_is_zero<extended>(c.a, c.b), c.zero) << c.a << " * " << c.b;
        EXPECT_EQ(extended_product_is_positive<extended>(c.a, c.b), c.positive) << c.a << " * " << c.b;
        EXPECT_EQ(extended_product_is_negative<extended>(c.a, c.b), c.negative) << c.a << " * " << c.b;
        EXPECT_EQ(product_is_zero(c.a, c.b), c.zero) << "factors " << c.a << " * " << c.b;
        EXPECT_EQ(product_is_positive(c.a, c.b), c.positive) << "factors " << c.a << " * " << c.b;
        EXPECT_EQ(product_is_negative(c.a, c.b), c.negative) << "factors " << c.a << " * " << c.b;
    }
}

// The halving reads the signs from the factors; the extended products of
// both types must agree on pairs of every kind of double.
template <typename Extended>
void expect_factors_decide(int pairs, std::uint64_t seed)
{
    sample_source s{seed};
    for (int i = 0; i < pairs; ++i) {
        const double a = s.below(8) == 0 ? static_cast<double>(s.below(3)) - 1 : sample_double(s);
        const double b = s.below(8) == 0 ? static_cast<double>(s.below(3)) - 1 : sample_double(s);
        ASSERT_EQ(product_is_zero(a, b), extended_product_is_zero<Extended>(a, b)) << describe(a) << " * " << describe(b);
        ASSERT_EQ(product_is_positive(a, b), extended_product_is_positive<Extended>(a, b))
            << describe(a) << " * " << describe(b);
        ASSERT_EQ(product_is_negative(a, b), extended_product_is_negative<Extended>(a, b))
            << describe(a) << " * " << describe(b);
    }
}

TEST(ProductSigns, FactorsDecideAsTheExtendedProduct)
{
    expect_factors_decide<extended>(200000, 60);
    expect_factors_decide<soft_extended>(50000, 61);
}

struct solve_case {
    double left, right;
    bisection_outcome outcome;
    int passes;
    const char* printed;  // the midpoint as "%f" prints it
};

const solve_case solve_cases[] = {
    {4, 5, bisection_outcome::converged, 20, "4.119828"},
    {5, 4, bisection_outcome::converged, 20, "4.119828"},
    {0, 10, bisection_outcome::converged, 24, "4.119828"},
    {-10, 10, bisection_outcome::converged, 25, "4.119828"},
    {-1e12, 1e12, bisection_outcome::converged, 61, "4.119829"},
    {-1e308, 1e308, bisection_outcome::converged, 1045, "4.119828"},
    {-DBL_MAX, DBL_MAX, bisection_outcome::converged, 1045, "4.119828"},
    // Already narrow: pass 1 still runs before the width is tested.
    {4.119828, 4.1198285, bisection_outcome::converged, 1, "4.119828"},
    {0, 1, bisection_outcome::no_sign_change, 1, "0.500000"},
    {3, 3, bisection_outcome::no_sign_change, 1, "3.000000"},
    {1e308, 1e308, bisection_outcome::no_sign_change, 1, nullptr},
    {4, 4.0000005, bisection_outcome::no_sign_change, 1, "4.000000"},
    // An infinite bound makes every product NaN: no range error, no end.
    {4, INFINITY, bisection_outcome::pass_limit, 2000, nullptr},
    {-INFINITY, 5, bisection_outcome::pass_limit, 2000, nullptr},
    {10, INFINITY, bisection_outcome::pass_limit, 2000, nullptr},
    {INFINITY, INFINITY, bisection_outcome::pass_limit, 2000, nullptr},
    {-INFINITY, INFINITY, bisection_outcome::pass_limit, 2000, nullptr},
    {NAN, 5, bisection_outcome::pass_limit, 2000, nullptr},
    {4, NAN, bisection_outcome::pass_limit, 2000, nullptr},
};

// To the bit, field by field: a bracket has padding.
bool same_bracket(const bracket& a, const bracket& b)
{
    return bits_of_double(a.left) == bits_of_double(b.left) && bits_of_double(a.right) == bits_of_double(b.right)
           && bits_of_double(a.g_left) == bits_of_double(b.g_left)
           && bits_of_double(a.g_right) == bits_of_double(b.g_right);
}

using solver = bisection_result (*)(double left, double right);

bisection_result program_solver(double left, double right) { return bisect<extended>(f, left, right); }

// The table through one solver: outcome, passes and printed midpoint, and,
// given another solver, the same bracket to the bit as that one leaves.
void expect_solve_table(solver solve, solver reference = nullptr)
{
    for (const solve_case& c : solve_cases) {
        const bisection_result r = solve(c.left, c.right);
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.right));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.passes, c.passes);
        if (c.printed != nullptr) {
            EXPECT_EQ(six_decimals(r.midpoint), c.printed);
        }
        if (reference != nullptr) {
            const bisection_result other = reference(c.left, c.right);
            EXPECT_TRUE(same_bracket(r.ends, other.ends));
        }
    }
}

TEST(Bisect, OutcomesAndPassCountsForF)
{
    expect_solve_table(program_solver);
}

TEST(Bisect, SoftwareExtendedTypeTakesTheSamePath)
{
    expect_solve_table(
        [](double left, double right) {
            return bisect<soft_extended>(polynomial<soft_extended>, left, right, bisection_pass_limit);
        },
        program_solver);
    expect_solve_table(
        [](double left, double right) {
            return bisect<soft_extended>(f_software_path, left, right, bisection_pass_limit);
        },
        program_solver);
}

// Every pass, step by step: the bracket keeps f at both ends, and where
// both ends are finite their f values keep opposite signs.
TEST(BisectionStep, EveryPassKeepsTheBracket)
{
    for (const solve_case& c : solve_cases) {
        if (c.outcome != bisection_outcome::converged)
            continue;
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.right));
        bracket b = bracket_of(f, c.left, c.right);
        double midpoint = 0;
        int passes = 0;
        for (bool narrow = false; !narrow;) {
            ++passes;
            ASSERT_EQ(bisection_step<extended>(f, b, midpoint), bisection_outcome::undecided);
            ASSERT_TRUE(midpoint == b.left || midpoint == b.right);
            ASSERT_EQ(b.g_left, f(b.left));
            ASSERT_EQ(b.g_right, f(b.right));
            ASSERT_TRUE(extended_product_is_negative<extended>(b.g_left, b.g_right)) << "pass " << passes;
            narrow = narrower_than_tolerance<extended>(b.left, b.right);
        }
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(six_decimals(midpoint), c.printed);
    }
}

TEST(Bisect, ConvergedBracketHoldsTheRootAndIsJustNarrowEnough)
{
    for (const solve_case& c : solve_cases) {
        if (c.outcome != bisection_outcome::converged)
            continue;
        const bisection_result r = bisect<extended>(f, c.left, c.right);
        const bracket& b = r.ends;
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.right));
        EXPECT_TRUE(r.midpoint == b.left || r.midpoint == b.right);
        EXPECT_EQ(b.g_left, f(b.left));
        EXPECT_EQ(b.g_right, f(b.right));
        EXPECT_LT(b.g_left * b.g_right, 0.0);
        EXPECT_TRUE(narrower_than_tolerance<extended>(b.left, b.right));
        if (r.passes > 1) {
            EXPECT_FALSE(narrower_than_tolerance<extended>(2 * b.left - b.right, b.right))
                << "the bracket of the pass before was already narrow enough";
        }
    }
}

// Functions with exact zeros, which f itself never has.
double line_through_one(double x) { return x - 1; }

// -1 at 0, NaN elsewhere: the ends' product is NaN, so the passes are the
// step's own, and the left end moves each pass; [1 - 2^-20, 1], first
// narrow enough, is left by pass 20.
double nan_right_of_zero(double x) { return x == 0 ? -1 : NAN; }

TEST(Bisect, PassLimitIsTestedBeforeTheWidth)
{
    struct row {
        const char* what;
        real_function g;
        double left, right;
        int limit;
        bisection_outcome outcome;
        int passes;
    };
    const row rows[] = {
        // 4 and 5 first become narrow enough on pass 20.
        {"by sign, narrow on the last allowed pass", f, 4, 5, 20, bisection_outcome::pass_limit, 20},
        {"by sign, narrow before the limit", f, 4, 5, 21, bisection_outcome::converged, 20},
        {"by the step, narrow on the last allowed pass", nan_right_of_zero, 0, 1, 20, bisection_outcome::pass_limit,
         20},
        {"by the step, narrow before the limit", nan_right_of_zero, 0, 1, 21, bisection_outcome::converged, 20},
        // An outcome found on the last allowed pass is that outcome.
        {"a root on the last allowed pass", line_through_one, 1, 3, 1, bisection_outcome::left_is_root, 1},
    };
    for (const row& r : rows) {
        const bisection_result result = bisect<extended>(r.g, r.left, r.right, r.limit);
        EXPECT_EQ(result.outcome, r.outcome) << r.what;
        EXPECT_EQ(result.passes, r.passes) << r.what;
        if (r.outcome == bisection_outcome::pass_limit) {
            EXPECT_TRUE(narrower_than_tolerance<extended>(result.ends.left, result.ends.right)) << r.what;
        }
    }
}

TEST(Bisect, InfiniteBoundMovesTheLeftEnd)
{
    // f(inf) is NaN, so every pass takes the second branch.
    const bisection_result r = bisect<extended>(f, 4, INFINITY);
    EXPECT_EQ(r.ends.left, INFINITY);
    EXPECT_EQ(r.ends.right, INFINITY);
}


// Roots at 1 and 3.
double parabola_through_one_and_three(double x) { return (x - 1) * (x - 3); }

// A double root at 1: no change of sign between 0 and 2.
double square_about_one(double x) { return (x - 1) * (x - 1); }

// Infinite left of zero, so that the product at a zero midpoint is NaN and
// the zero is found only on the next pass, at the left end.
double step_with_zero(double x)
{
    if (x < 0)
        return -INFINITY;
    return x == 0 ? 0.0 : 1.0;
}

// The double root at 1 of square_about_one, with an end at 0 that is
// infinite or NaN: the midpoint's zero times that end is a NaN product, so
// the midpoint is no root. Against the infinity the ends have the same sign;
// against the NaN the left end moves onto the zero.
double square_about_one_infinite_at_zero(double x) { return x == 0 ? INFINITY : square_about_one(x); }
double square_about_one_nan_at_zero(double x) { return x == 0 ? NAN : square_about_one(x); }

// -1 at 0, NaN at 1 and 0.25, 1 at 0.5, 2 at 0.375: the ends stop
// differing on the second pass, and a move of the left end must keep the
// right end's value.
double nan_then_same_signs(double x)
{
    if (x == 0)
        return -1;
    if (x == 1 || x == 0.25)
        return NAN;
    return x == 0.375 ? 2 : 1;
}

struct exact_zero_case {
    real_function g;
    double left, right;
    bisection_outcome outcome;
    int passes;
    const char* message;
    int status;
};

std::string printed(const bisection_result& r)
{
    std::FILE* out = std::tmpfile();
    print_outcome(out, r);
    std::rewind(out);
    std::string text;
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(out);
    return text;
}

TEST(Bisect, ExactZerosAndTheirMessages)
{
    const exact_zero_case cases[] = {
        {line_through_one, 1, 3, bisection_outcome::left_is_root, 1,
         "kai ha left number desu\n 1.000000\n", 0},
        {line_through_one, 0, 1, bisection_outcome::right_is_root, 1,
         "kai ha riget number desu\n 1.000000\n", 0},
        // The ends are tested with their own values: the midpoint 1.5
        // lies between the roots, where the sign is the left end's opposite.
        {parabola_through_one_and_three, 0, 3, bisection_outcome::right_is_root, 1,
         "kai ha riget number desu\n 3.000000\n", 0},
        {line_through_one, 0, 2, bisection_outcome::midpoint_is_root, 1,
         "kai ha ireta atai no hanbun desu\n 1.000000\n", 0},
        // Found on the third pass: the ends are tested on every pass.
        {line_through_one, 8, 0, bisection_outcome::midpoint_is_root, 3,
         "kai ha ireta atai no hanbun desu\n 1.000000\n", 0},
        {step_with_zero, -1, 1, bisection_outcome::left_is_root, 2,
         "kai ha left number desu\n 0.000000\n", 0},
        // All three are roots: the left end is told, as it is tested first.
        {line_through_one, 1, 1, bisection_outcome::left_is_root, 1,
         "kai ha left number desu\n 1.000000\n", 0},
        // No change of sign, but the midpoint is tested before the range.
        {square_about_one, 0, 2, bisection_outcome::midpoint_is_root, 1,
         "kai ha ireta atai no hanbun desu\n 1.000000\n", 0},
        {square_about_one_infinite_at_zero, 0, 2, bisection_outcome::no_sign_change, 1,
         "error ,han-i wo minaosite kudasai \n\n", 0},
        {square_about_one_nan_at_zero, 0, 2, bisection_outcome::left_is_root, 2,
         "kai ha left number desu\n 1.000000\n", 0},
        {line_through_one, 2, 3, bisection_outcome::no_sign_change, 1,
         "error ,han-i wo minaosite kudasai \n\n", 0},
        // Found on [0.375, 0.5], once NaN has left the ends.
        {nan_then_same_signs, 0, 1, bisection_outcome::no_sign_change, 4,
         "error ,han-i wo minaosite kudasai \n\n", 0},
        {f, 4, 5, bisection_outcome::converged, 20, "kai 4.119828\n", 0},
        {f, 4, INFINITY, bisection_outcome::pass_limit, 2000, "not syusoku\n", 1},
    };
    for (const exact_zero_case& c : cases) {
        const bisection_result r = bisect<extended>(c.g, c.left, c.right);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.passes, c.passes);
        EXPECT_EQ(printed(r), c.message);
        EXPECT_EQ(exit_status_of(r.outcome), c.status);
    }
}

// The halving as plainly stated, the reference for the step: every test on
// the ends' own values, every sign from an extended product.
template <typename Extended>
bisection_result plain_bisect(real_function g, double left, double right, int pass_limit)
{
    bracket b{left, right, g(left), g(right)};
    for (int passes = 1;; ++passes) {
        const double midpoint = midpoint_of<Extended>(b.left, b.right);
        const double g_mid = g(midpoint);
        bisection_outcome outcome = bisection_outcome::undecided;
        if (b.g_left == 0)
            outcome = bisection_outcome::left_is_root;
        else if (b.g_right == 0)
            outcome = bisection_outcome::right_is_root;
        else if (extended_product_is_zero<Extended>(g_mid, b.g_left))
            outcome = bisection_outcome::midpoint_is_root;
        else if (extended_product_is_positive<Extended>(b.g_left, b.g_right))
            outcome = bisection_outcome::no_sign_change;
        else if (extended_product_is_negative<Extended>(b.g_left, g_mid))
            b = bracket{b.left, midpoint, b.g_left, g_mid};
        else
            b = bracket{midpoint, b.right, g_mid, b.g_right};
        if (outcome == bisection_outcome::undecided && passes == pass_limit)
            outcome = bisection_outcome::pass_limit;
        else if (outcome == bisection_outcome::undecided && narrower_than_tolerance<Extended>(b.left, b.right))
            outcome = bisection_outcome::converged;
        if (outcome != bisection_outcome::undecided)
            return bisection_result{outcome, passes, midpoint, b};
    }
}

// Zero at 0, NaN on (1, 2), infinite beyond 3 and below -3: the values the
// step reads signs from.
double hostile_values(double x)
{
    if (x > 1 && x < 2)
        return NAN;
    if (x > 3 || x < -3)
        return x > 0 ? INFINITY : -INFINITY;
    return x;
}

// The step reads the signs from the factors where the ends differ; the
// plain halving forms every product. Same outcome, passes, midpoint and
// ends, to the bit, on brackets of every kind of double, through both
// types.
template <typename Extended>
void expect_same_as_plain(real_function g, int brackets, std::uint64_t seed)
{
    sample_source s{seed};
    for (int i = 0; i < brackets; ++i) {
        const double left = s.below(2) ? sample_double(s) : static_cast<double>(s.below(13)) - 6;
        const double right = s.below(2) ? sample_double(s) : sample_near(s, static_cast<double>(s.below(13)) - 6, 52);
        const bisection_result r = bisect<Extended>(g, left, right, bisection_pass_limit);
        const bisection_result p = plain_bisect<Extended>(g, left, right, bisection_pass_limit);
        ASSERT_EQ(r.outcome, p.outcome) << describe(left) << ", " << describe(right);
        ASSERT_EQ(r.passes, p.passes) << describe(left) << ", " << describe(right);
        ASSERT_EQ(bits_of_double(r.midpoint), bits_of_double(p.midpoint)) << describe(left) << ", " << describe(right);
        ASSERT_TRUE(same_bracket(r.ends, p.ends)) << describe(left) << ", " << describe(right);
    }
}

TEST(Bisect, SameAsThePlainHalving)
{
    const real_function gs[] = {f, hostile_values, step_with_zero, parabola_through_one_and_three, square_about_one};
    std::uint64_t seed = 40;
    for (real_function g : gs) {
        expect_same_as_plain<extended>(g, 20000, ++seed);
        expect_same_as_plain<soft_extended>(g, 2000, ++seed);
    }
}

// -1 up to units * 2^-1074, 1 above: a change of sign between subnormals.
template <int units>
double sign_above_subnormal(double x)
{
    return x > units * 0x1p-1074 ? 1 : -1;
}

// Ends close for good take the doubles' sum halved, which rounds once, as
// the rule's midpoint does; each end halved first would round twice where
// the halves are subnormal. The midpoint of 2^-1074 and 2^-1073 is 1.5 *
// 2^-1074, which rounds to even: 2^-1073 (the halves give 0 and 2^-1074).
TEST(Bisect, CloseEndsHalveTheirSumOnce)
{
    struct row {
        real_function g;
        double left, right;
        double midpoint;
    };
    const row rows[] = {
        {sign_above_subnormal<1>, 0x1p-1074, 0x1p-1073, 0x1p-1073},
        {sign_above_subnormal<1>, 0x1p-1073, 0x1p-1074, 0x1p-1073},
        {sign_above_subnormal<5>, 5 * 0x1p-1074, 6 * 0x1p-1074, 6 * 0x1p-1074},
        {[](double x) { return -sign_above_subnormal<1>(-x); }, -0x1p-1073, -0x1p-1074, -0x1p-1073},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(describe(r.left) + ", " + describe(r.right));
        EXPECT_EQ(ends_close(r.left, r.right), FLT_EVAL_METHOD == 0) << "the close ends' own midpoint is taken";
        const bisection_result plain = plain_bisect<extended>(r.g, r.left, r.right, bisection_pass_limit);
        EXPECT_EQ(bits_of_double(plain.midpoint), bits_of_double(r.midpoint)) << "the rule's midpoint";
        for (const bisection_result& b : {bisect<extended>(r.g, r.left, r.right),
                                          bisect<soft_extended>(r.g, r.left, r.right, bisection_pass_limit)}) {
            EXPECT_EQ(b.outcome, bisection_outcome::converged);
            EXPECT_EQ(b.passes, 1);
            EXPECT_EQ(bits_of_double(b.midpoint), bits_of_double(r.midpoint));
            EXPECT_TRUE(same_bracket(b.ends, plain.ends));
        }
    }
}

} // namespace
