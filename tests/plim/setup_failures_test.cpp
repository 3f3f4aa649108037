// Set-up under an allocation hook that returns null from some block on:
// for every block at which the hook can start failing, the plan is set up
// without a write through null (also from a record full of garbage), every
// call on it stays inside its arrays, a plan that got its arrays computes
// the sums as a complete plan does, and release returns every block served.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace {

using plimtest::cplx;
using plimtest::FailingAllocator;

constexpr unsigned kOwned = MALLOC_X | MALLOC_F_HAT | MALLOC_F | FFT_INIT;

struct Case {
  int d;
  unsigned flags;
  const char *name;
};

const Case kCases[] = {
    {1, PLIM_DEFAULT_FLAGS_1D, "Default1d"},
    {2, PLIM_DEFAULT_FLAGS, "Default2d"},
    {3, kOwned | PRE_FULL_PSI | PRE_PHI_HUT | SORT_NODES | OMP_BLOCKWISE_ADJOINT, "Full3d"},
    {2, kOwned | PRE_LIN_PSI | FFT_OUT_OF_PLACE | SORT_NODES, "Lin2d"},
    {1, kOwned | PRE_FG_PSI | PRE_PHI_HUT, "Fg1d"},
    {2, kOwned | FG_PSI | PRE_PHI_HUT | FFT_OUT_OF_PLACE | SORT_NODES, "NoTable2d"},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

constexpr int kN = 16, kn = 32, kM = 20, km = 4;

void set_up(plim_plan &p, const Case &c) {
  std::vector<int> N(c.d, kN), n(c.d, kn);
  plim_init_lin(&p, c.d, N.data(), kM, n.data(), km, 6 * 256, c.flags, FFTW_ESTIMATE);
}

// The same nodes and data in every plan, written where the arrays exist.
void write_input(plim_plan &p, int d) {
  plimtest::Random r(21);
  std::vector<double> x(d * kM);
  r.nodes(x.data(), d * kM);
  if (p.x) std::copy(x.begin(), x.end(), p.x);
  std::vector<fftw_complex> f_hat(p.coefficient_count > 0 ? p.coefficient_count : 0), f(kM);
  r.complex(f_hat.data(), static_cast<std::int64_t>(f_hat.size()));
  r.complex(f.data(), kM);
  if (p.f_hat) std::memcpy(p.f_hat, f_hat.data(), f_hat.size() * sizeof(fftw_complex));
  if (p.f) std::memcpy(p.f, f.data(), sizeof f);
}

std::vector<cplx> values(const fftw_complex *a, std::int64_t n) {
  std::vector<cplx> v;
  for (std::int64_t i = 0; i < n; ++i) v.push_back(plimtest::get(a[i]));
  return v;
}

class SetupFailures : public ::testing::TestWithParam<Case> {};

TEST_P(SetupFailures, EveryBlockMayFail) {
  const Case c = GetParam();
  // A complete plan: the blocks of its set-up, and its sums.
  long blocks = 0;
  std::vector<cplx> want_f, want_f_hat;
  {
    FailingAllocator all;
    plim_plan p{};
    set_up(p, c);
    blocks = all.served();
    write_input(p, c.d);
    plim_precompute_one_psi(&p);
    plim_trafo_direct(&p);
    want_f = values(p.f, kM);
    write_input(p, c.d);
    plim_adjoint_direct(&p);
    want_f_hat = values(p.f_hat, p.coefficient_count);
    plim_finalize(&p);
    EXPECT_EQ(all.live(), 0);
  }
  ASSERT_GT(blocks, 5);
  for (long k = 0; k <= blocks; ++k) {
    SCOPED_TRACE("failing from block " + std::to_string(k));
    FailingAllocator hook(k);
    plim_plan p;
    std::memset(static_cast<void *>(&p), 0xab, sizeof p);  // a record never zeroed
    set_up(p, c);
    EXPECT_EQ(hook.refused() > 0, k < blocks);
    write_input(p, c.d);
    plim_precompute_one_psi(&p);
    plim_check(&p);
    const bool computes = p.x && p.f && p.f_hat && p.N && p.n;
    plim_trafo(&p);
    if (computes) {
      EXPECT_LT(plimtest::rel_l2(p.f, want_f), 1e-5);
    }
    write_input(p, c.d);
    plim_adjoint(&p);
    if (computes) {
      EXPECT_LT(plimtest::rel_l2(p.f_hat, want_f_hat), 1e-5);
    }
    plim_trafo_direct(&p);
    plim_adjoint_direct(&p);
    plim_finalize(&p);
    EXPECT_EQ(hook.live(), 0);
    // Released, the record takes every call again without work.
    plim_precompute_one_psi(&p);
    plim_trafo(&p);
    plim_adjoint(&p);
    plim_finalize(&p);
  }
}

INSTANTIATE_TEST_SUITE_P(Flags, SetupFailures, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
