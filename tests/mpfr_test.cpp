// The software extended type against MPFR at the x87 format: precision 64,
// the x87 exponent range, subnormals as the format has them. MPFR knows no
// NaN sign, so NaN results are only checked to be NaN.
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <mpfr.h>

#include "solve/bisection.h"
#include "f_edges.h"
#include "bits.h"
#include "solve/polynomial.h"
#include "solve/polynomial_steps.h"
#include "samples.h"
#include "arithmetic/soft_extended.h"
#include "solve/f_software_path.h"

namespace {

constexpr int samples = 300000;

// One MPFR number in the x87 format.
struct reference {
    mpfr_t value;
    reference() { mpfr_init2(value, 64); }
    ~reference() { mpfr_clear(value); }
    reference(const reference&) = delete;
    reference& operator=(const reference&) = delete;
};

class AgainstMpfr : public ::testing::Test {
protected:
    void SetUp() override
    {
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
    }
};

void set_from_double(reference& r, double x) { mpfr_set_d(r.value, x, MPFR_RNDN); }

void set_from_soft(reference& r, const soft_extended& x)
{
    switch (x.what) {
    case soft_extended::kind::zero:
        mpfr_set_zero(r.value, x.parts.negative ? -1 : 1);
        return;
    case soft_extended::kind::infinite:
        mpfr_set_inf(r.value, x.parts.negative ? -1 : 1);
        return;
    case soft_extended::kind::nan:
        mpfr_set_nan(r.value);
        return;
    case soft_extended::kind::finite:
        break;
    }
    mpfr_set_ui(r.value, static_cast<unsigned long>(x.parts.significand >> 32), MPFR_RNDN);
    mpfr_mul_2ui(r.value, r.value, 32, MPFR_RNDN);
    mpfr_add_ui(r.value, r.value, static_cast<unsigned long>(x.parts.significand & 0xffffffffu), MPFR_RNDN);
    mpfr_mul_2si(r.value, r.value, x.parts.exponent - 63, MPFR_RNDN);
    if (x.parts.negative)
        mpfr_neg(r.value, r.value, MPFR_RNDN);
}

using mpfr_operation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// result := a op b, rounded as the x87 format rounds.
void apply(mpfr_operation op, reference& result, const reference& a, const reference& b)
{
    const int inexact = op(result.value, a.value, b.value, MPFR_RNDN);
    mpfr_subnormalize(result.value, inexact, MPFR_RNDN);
}

bool same(const soft_extended& soft, const reference& want)
{
    if (mpfr_nan_p(want.value))
        return soft.what == soft_extended::kind::nan;
    reference got;
    set_from_soft(got, soft);
    return !mpfr_nan_p(got.value) && mpfr_equal_p(got.value, want.value)
           && mpfr_signbit(got.value) == mpfr_signbit(want.value);
}

std::string shown(const reference& r)
{
    char text[128];
    mpfr_snprintf(text, sizeof text, "%Ra", r.value);
    return text;
}

// f's steps in MPFR, then one rounding to double.
double polynomial_in_mpfr(double x)
{
    reference term, s, ten;
    const auto times_x = [&](reference& t, int factors) {
        reference xr;
        set_from_double(xr, x);
        for (int i = 0; i < factors; ++i)
            apply(mpfr_mul, t, t, xr);
    };
    set_from_double(s, x);
    times_x(s, 4);                                  // a = x*x*x*x*x
    mpfr_set_ui(term.value, 3, MPFR_RNDN);
    times_x(term, 4);
    apply(mpfr_sub, s, s, term);                    // - 3*x*x*x*x
    mpfr_set_ui(term.value, 3, MPFR_RNDN);
    times_x(term, 3);
    apply(mpfr_sub, s, s, term);                    // - 3*x*x*x
    mpfr_set_ui(term.value, 8, MPFR_RNDN);
    times_x(term, 2);
    apply(mpfr_sub, s, s, term);                    // - 8*x*x
    mpfr_set_ui(term.value, 8, MPFR_RNDN);
    times_x(term, 1);
    apply(mpfr_add, s, s, term);                    // + 8*x
    mpfr_set_ui(ten.value, 10, MPFR_RNDN);
    apply(mpfr_sub, s, s, ten);                     // - 10
    return mpfr_get_d(s.value, MPFR_RNDN);
}

void expect_same_double(double got, double want, const std::string& what)
{
    ASSERT_TRUE(same_bits_or_both_nan(got, want)) << what << ": got " << describe(got) << ", MPFR " << describe(want);
}

TEST_F(AgainstMpfr, Polynomial)
{
    sample_source s{11};
    for (int i = 0; i < samples; ++i) {
        const double x = sample_double(s);
        expect_same_double(polynomial<soft_extended>(x), polynomial_in_mpfr(x),
                           "f(" + describe(x) + ")");
        expect_same_double(f_software_path(x), polynomial_in_mpfr(x), "f's path at " + describe(x));
        const double z = sample_near_cancellation(s);
        expect_same_double(f_software_path(z), polynomial_in_mpfr(z), "f's path at " + describe(z));
    }
    for (const f_edge& c : f_edges)
        expect_same_double(polynomial<soft_extended>(c.x), polynomial_in_mpfr(c.x),
                           "f(" + describe(c.x) + ")");
}

TEST_F(AgainstMpfr, MidpointWidthAndProductsOfDoubles)
{
    sample_source s{12};
    for (int i = 0; i < samples; ++i) {
        const double x = sample_double(s);
        // Huge and tiny pairs too: the sum must not be rounded to double.
        const double y = s.below(4) == 0 ? std::ldexp(sample_double(s), -1100) : sample_double(s);
        reference a, b, r;
        set_from_double(a, x);
        set_from_double(b, y);

        apply(mpfr_add, r, a, b);
        mpfr_div_2ui(r.value, r.value, 1, MPFR_RNDN);
        expect_same_double(midpoint_of<soft_extended>(x, y), mpfr_get_d(r.value, MPFR_RNDN),
                           "midpoint of " + describe(x) + " and " + describe(y));

        apply(mpfr_sub, r, a, b);
        ASSERT_TRUE(same(soft_extended(x) - y, r)) << describe(x) << " - " << describe(y);
        mpfr_abs(r.value, r.value, MPFR_RNDN);
        ASSERT_EQ(narrower_than_tolerance<soft_extended>(x, y), mpfr_cmp_d(r.value, bisection_tolerance) < 0 && !mpfr_nan_p(r.value))
            << "width of " << describe(x) << " and " << describe(y);

        apply(mpfr_mul, r, a, b);
        ASSERT_TRUE(same(soft_extended(x) * y, r))
            << describe(x) << " * " << describe(y) << ", MPFR " << shown(r);
    }
}

TEST_F(AgainstMpfr, OperationsOnExtendedValues)
{
    sample_source s{13};
    for (int i = 0; i < samples; ++i) {
        const soft_extended x = sample_extended(s);
        const soft_extended y = sample_extended_against(s, x);
        reference a, b, r;
        set_from_soft(a, x);
        set_from_soft(b, y);
        apply(mpfr_mul, r, a, b);
        ASSERT_TRUE(same(x * y, r)) << describe(x) << " * " << describe(y) << ", MPFR " << shown(r);
        apply(mpfr_add, r, a, b);
        ASSERT_TRUE(same(x + y, r)) << describe(x) << " + " << describe(y) << ", MPFR " << shown(r);
        apply(mpfr_sub, r, a, b);
        ASSERT_TRUE(same(x - y, r)) << describe(x) << " - " << describe(y) << ", MPFR " << shown(r);

        const soft_extended z = sample_extended_for_double(s);
        set_from_soft(a, z);
        expect_same_double(to_double(z), mpfr_get_d(a.value, MPFR_RNDN), describe(z));
    }
}

} // namespace
