// Magnetic-resonance plans that cannot compute: a core plan whose window
// table was never filled gives NaN, a set-up that meets an allocation hook
// returning null from some block on leaves a plan that every call takes
// safely and release frees whole, and a call that finds no room to work
// in gives NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mri/mri_plans.hpp"

namespace {

using mritest::Form;
using mritest::Plan;
using mritest::Sizes;
using plimtest::FailingAllocator;

bool all_nan(const std::vector<plimtest::cplx> &v) {
  for (const auto &z : v)
    if (!std::isnan(z.real()) || !std::isnan(z.imag())) return false;
  return !v.empty();
}

const Sizes kSizes{8, 8, 16, 20, 4, 2.0};

TEST(MriFailures, MissingPrecomputationGivesNaN) {
  for (Form form : {Form::k2d1d, Form::k3d}) {
    Plan plan(form, kSizes);
    plimtest::Random r(3);
    for (int j = 0; j < plan.M(); ++j) {
      plan.x(j, 0) = r.uniform(-0.5, 0.5);
      plan.x(j, 1) = r.uniform(-0.5, 0.5);
      plan.time(j) = r.uniform(-0.2, 0.2);
    }
    for (int k = 0; k < plan.K(); ++k) plan.w()[k] = r.uniform(-0.2, 0.2);
    r.complex(plan.header().f_hat, plan.K());
    r.complex(plan.header().f, plan.M());
    const auto f = plan.f();
    EXPECT_TRUE(all_nan(plan.trafo())) << (form == Form::k3d);
    plan.set_f(f);
    EXPECT_TRUE(all_nan(plan.adjoint())) << (form == Form::k3d);
  }
}

// Both kinds through the C interface, from a record full of garbage.
struct Kind {
  Form form;
  const char *name;
};

class MriSetupFailures : public ::testing::TestWithParam<Kind> {
 protected:
  using Record = union {
    mri_inh_2d1d_plan p2;
    mri_inh_3d_plan p3;
  };
  void set_up(Record &r) const {
    int N[3] = {kSizes.N0, kSizes.N1, kSizes.N3}, n[3] = {16, 16, 32};
    if (GetParam().form == Form::k2d1d)
      mri_inh_2d1d_init_guru(&r.p2, N, kSizes.M, n, kSizes.m, kSizes.sigma3, PLIM_DEFAULT_FLAGS,
                             FFTW_ESTIMATE);
    else
      mri_inh_3d_init_guru(&r.p3, N, kSizes.M, n, kSizes.m, kSizes.sigma3, PLIM_DEFAULT_FLAGS,
                           FFTW_ESTIMATE);
  }
  bool is_3d() const { return GetParam().form == Form::k3d; }
  plan_header_complex &header(Record &r) const {
    return *reinterpret_cast<plan_header_complex *>(&r);
  }
  plim_plan &core(Record &r) const { return is_3d() ? r.p3.core_plan : r.p2.core_plan; }
  double *times(Record &r) const { return is_3d() ? nullptr : r.p2.t; }
  double *field(Record &r) const { return is_3d() ? r.p3.w : r.p2.w; }
  // The same input wherever the arrays exist.
  void write(Record &r) const {
    plimtest::Random g(9);
    plim_plan &c = core(r);
    const int M = kSizes.M, K = kSizes.N0 * kSizes.N1, d = is_3d() ? 3 : 2;
    for (int j = 0; j < M; ++j)
      for (int t = 0; t < d; ++t) {
        const double v = t < 2 ? g.uniform(-0.5, 0.5) : g.uniform(-0.2, 0.2);
        if (c.x) c.x[j * d + t] = v;
      }
    for (int j = 0; j < M; ++j) {
      const double v = g.uniform(-0.2, 0.2);
      if (times(r)) times(r)[j] = v;
    }
    for (int k = 0; k < K; ++k) {
      const double v = g.uniform(-0.2, 0.2);
      if (field(r)) field(r)[k] = v;
    }
    std::vector<fftw_complex> a(K), b(M);
    g.complex(a.data(), K);
    g.complex(b.data(), M);
    if (header(r).f_hat) std::memcpy(header(r).f_hat, a.data(), sizeof(fftw_complex) * K);
    if (header(r).f) std::memcpy(header(r).f, b.data(), sizeof(fftw_complex) * M);
  }
  void finalize(Record &r) const {
    if (is_3d())
      mri_inh_3d_finalize(&r.p3);
    else
      mri_inh_2d1d_finalize(&r.p2);
  }
  std::vector<plimtest::cplx> f(Record &r) const {
    std::vector<plimtest::cplx> v;
    for (int j = 0; j < kSizes.M; ++j) v.push_back(plimtest::get(header(r).f[j]));
    return v;
  }
};

TEST_P(MriSetupFailures, EveryBlockMayFail) {
  long blocks = 0;
  std::vector<plimtest::cplx> want;
  {
    FailingAllocator all;
    Record r{};
    set_up(r);
    blocks = all.served();
    write(r);
    plim_precompute_one_psi(&core(r));
    header(r).trafo_fn(&r);
    want = f(r);
    finalize(r);
    EXPECT_EQ(all.live(), 0);
  }
  ASSERT_GT(blocks, 5);
  for (long k = 0; k <= blocks; ++k) {
    SCOPED_TRACE("failing from block " + std::to_string(k));
    FailingAllocator hook(k);
    Record r;
    std::memset(static_cast<void *>(&r), 0xab, sizeof r);
    set_up(r);
    EXPECT_EQ(hook.refused() > 0, k < blocks);
    write(r);
    plim_precompute_one_psi(&core(r));
    const bool complete = k >= blocks;
    header(r).trafo_fn(&r);
    // The 2d1d transform needs blocks of its own, which the hook refuses.
    if (complete && is_3d()) {
      EXPECT_LT(plimtest::rel_l2(f(r), want), 1e-12);
    } else if (complete) {
      EXPECT_TRUE(all_nan(f(r)));
    }
    header(r).adjoint_fn(&r);
    finalize(r);
    EXPECT_EQ(hook.live(), 0);
    // Released, the record takes every call again without work.
    header(r).trafo_fn(&r);
    header(r).adjoint_fn(&r);
    finalize(r);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MriSetupFailures,
                         ::testing::Values(Kind{Form::k2d1d, "inh_2d1d"},
                                           Kind{Form::k3d, "inh_3d"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
