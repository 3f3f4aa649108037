// What the operators do with the header's arrays: the 2d1d transform
// replaces f and the adjoint f_hat (the old arrays released, the input
// kept), the 3d operators replace nothing and the 3d adjoint leaves the
// samples divided by the time factors; set-up and release of both plans
// leave nothing allocated, whatever arrays the header held last.
#include <gtest/gtest.h>

#include <vector>

#include "mri/mri_plans.hpp"

namespace {

using mritest::Form;
using mritest::Plan;
using mritest::Sizes;

const Sizes kSizes{8, 6, 16, 20, 4, 2.0};

// The transform replaces f and keeps f_hat, the adjoint the other way
// round; the kept array holds its values to the bit, and the working
// arrays and the replaced array are released.
TEST(Inh2d1d, EachCallReplacesItsOutputArray) {
  struct Call {
    const char *name;
    fftw_complex *plan_header_complex::*output, *plan_header_complex::*input;
    fftw_complex *plim_plan::*core_output;
  };
  for (const Call &c :
       {Call{"trafo", &plan_header_complex::f, &plan_header_complex::f_hat, &plim_plan::f},
        Call{"adjoint", &plan_header_complex::f_hat, &plan_header_complex::f, &plim_plan::f_hat}}) {
    plimtest::AllocCounter counter;
    Plan plan(Form::k2d1d, kSizes);
    plan.random(1);
    plan_header_complex &h = plan.header();
    const bool trafo = c.output == &plan_header_complex::f;
    const std::vector<mritest::cplx> input = trafo ? plan.f_hat() : plan.f();
    fftw_complex *before = h.*c.output, *kept = h.*c.input;
    const long outstanding = counter.outstanding();
    trafo ? plan.trafo() : plan.adjoint();
    EXPECT_NE(h.*c.output, before) << c.name;
    EXPECT_EQ(h.*c.output, plan.core().*c.core_output) << c.name;
    EXPECT_EQ(h.*c.input, kept) << c.name;
    EXPECT_EQ(trafo ? plan.f_hat() : plan.f(), input) << c.name;
    EXPECT_EQ(counter.outstanding(), outstanding) << c.name;
  }
}

// An array the caller puts into the header (from plim_malloc) is taken
// over by the call; without MALLOC_F_HAT and MALLOC_F the arrays the header
// holds at release stay the caller's.
TEST(Inh2d1d, CallerArraysWithoutMallocBits) {
  plimtest::AllocCounter counter;
  {
    const unsigned flags = PLIM_DEFAULT_FLAGS & ~(MALLOC_F_HAT | MALLOC_F);
    Plan plan(Form::k2d1d, kSizes, flags);
    plan.header().f_hat = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * 48));
    plan.header().f = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * 20));
    plan.random(3);
    for (int i = 0; i < 3; ++i) {
      plan.trafo();
      plan.adjoint();
    }
    plim_free(plan.header().f_hat);
    plim_free(plan.header().f);
  }
  EXPECT_EQ(counter.outstanding(), 0);
}

TEST(Inh3d, ReplacesNothingAndTheAdjointDividesTheSamples) {
  Plan plan(Form::k3d, kSizes);
  plan.random(4);
  fftw_complex *image = plan.header().f_hat, *samples = plan.header().f;
  EXPECT_EQ(samples, plan.core().f);
  EXPECT_NE(image, plan.core().f_hat);  // the core's f_hat is the grid
  plan.trafo();
  EXPECT_EQ(plan.header().f_hat, image);
  EXPECT_EQ(plan.header().f, samples);
  plimtest::Random(5).complex(plan.header().f, plan.M());
  const auto f = plan.f();
  plan.adjoint();
  EXPECT_EQ(plan.header().f_hat, image);
  EXPECT_EQ(plan.header().f, samples);
  const mritest::Window win(4, 16, 2.0);
  for (int j = 0; j < plan.M(); ++j) {
    const auto want = f[j] / win.phi_hut(plan.time(j));
    EXPECT_NEAR(plan.f()[j].real(), want.real(), 1e-13 * std::abs(want)) << j;
    EXPECT_NEAR(plan.f()[j].imag(), want.imag(), 1e-13 * std::abs(want)) << j;
  }
}

// Release after calls that ran on arrays lent to the header, as the
// solvers do: the core plan frees the plan's own arrays, not the lent ones.
TEST(Release, AfterCallsOnLentArraysFreesEverythingOnce) {
  for (Form form : {Form::k2d1d, Form::k3d}) {
    plimtest::AllocCounter counter;
    {
      Plan plan(form, kSizes);
      plan.random(6);
      for (int i = 0; i < 2; ++i) {
        auto *lent = static_cast<fftw_complex *>(plim_malloc(sizeof(fftw_complex) * 20));
        fftw_complex *own = plan.header().f;
        plan.header().f = lent;
        plan.header().trafo_fn(&plan.header());
        plim_free(plan.header().f);  // lent, or its replacement
        plan.header().f = own;
        plan.header().adjoint_fn(&plan.header());
      }
    }
    EXPECT_EQ(counter.outstanding(), 0) << (form == Form::k3d);
  }
}

TEST(Release, LeavesTheReleasedFieldsNull) {
  {
    mri_inh_2d1d_plan p{};
    int N[] = {8, 6, 16}, n[] = {16, 12};
    mri_inh_2d1d_init_guru(&p, N, 10, n, 4, 2.0, PLIM_DEFAULT_FLAGS, FFTW_ESTIMATE);
    EXPECT_EQ(p.coefficient_count, 48);
    EXPECT_EQ(p.node_count, 10);
    EXPECT_EQ(p.N3, 16);
    EXPECT_EQ(p.sigma3, 2.0);
    EXPECT_EQ(p.f_hat, p.core_plan.f_hat);
    mri_inh_2d1d_finalize(&p);
    EXPECT_EQ(p.t, nullptr);
    EXPECT_EQ(p.w, nullptr);
    EXPECT_EQ(p.f, nullptr);
    EXPECT_EQ(p.f_hat, nullptr);
  }
  {
    mri_inh_3d_plan p{};
    int N[] = {8, 6, 16}, n[] = {16, 12, 32};
    mri_inh_3d_init_guru(&p, N, 10, n, 4, 2.0, PLIM_DEFAULT_FLAGS, FFTW_ESTIMATE);
    EXPECT_EQ(p.coefficient_count, 48);
    EXPECT_EQ(p.core_plan.coefficient_count, 48 * 16);
    EXPECT_EQ(p.N3, 16);
    mri_inh_3d_finalize(&p);
    EXPECT_EQ(p.w, nullptr);
    EXPECT_EQ(p.f, nullptr);
    EXPECT_EQ(p.f_hat, nullptr);
  }
}

}  // namespace
