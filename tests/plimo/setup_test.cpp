// Set-up and release of the spherical plan: sizes, flags, the embedded
// core plan, what release leaves in the record, and leak-free cycles of
// plans and of the process-wide precomputation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sphere_plan.hpp"

namespace {

using spheretest::Plan;
using spheretest::Precomputed;

TEST(SphereSetUp, DefaultPlan) {
  plimo_plan p;
  plimo_init(&p, 3, 10);
  EXPECT_EQ(p.coefficient_count, 64);
  EXPECT_EQ(p.node_count, 10);
  EXPECT_EQ(p.N, 3);
  EXPECT_EQ(p.flags, 0x68u);
  EXPECT_NE(p.f_hat, nullptr);
  EXPECT_NE(p.f, nullptr);
  EXPECT_NE(p.x, nullptr);
  EXPECT_EQ(p.f_hat_work, nullptr);
  EXPECT_NE(p.trafo_fn, nullptr);
  EXPECT_NE(p.adjoint_fn, nullptr);

  const plim_plan &c = p.core_plan;
  EXPECT_EQ(c.d, 2);
  EXPECT_EQ(c.N[0], 8);
  EXPECT_EQ(c.N[1], 8);
  EXPECT_EQ(c.n[0], 12);
  EXPECT_EQ(c.n[1], 12);
  EXPECT_EQ(c.m, 6);
  EXPECT_EQ(c.node_count, 10);
  // 0x1611 and the node order the blockwise adjoint needs.
  EXPECT_EQ(c.flags, 0x1611u | SORT_NODES);
  EXPECT_EQ(c.fftw_flags, unsigned{FFTW_ESTIMATE | FFTW_DESTROY_INPUT});
  EXPECT_EQ(c.x, p.x);
  EXPECT_EQ(c.f_hat, p.f_hat);
  EXPECT_EQ(c.f, p.f);
  plimo_finalize(&p);
}

TEST(SphereSetUp, GuruCoreFlagsWorkOnThePlansArrays) {
  plimo_plan p;
  plimo_init_guru(&p, 6, 20, PLIMO_DEFAULT_FLAGS | PLIMO_KEEP_F_HAT,
                  PRE_FULL_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F | FFT_INIT, 4);
  EXPECT_EQ(p.core_plan.m, 4);
  EXPECT_EQ(p.core_plan.flags & (MALLOC_X | MALLOC_F_HAT | MALLOC_F), 0u);
  EXPECT_EQ(p.core_plan.flags & PRE_FULL_PSI, unsigned{PRE_FULL_PSI});
  EXPECT_EQ(p.core_plan.x, p.x);
  EXPECT_NE(p.f_hat_work, nullptr);
  EXPECT_NE(p.f_hat_work, p.f_hat);
  // Release frees each array once (the sanitizer build checks it).
  plimo_finalize(&p);
}

// Bandwidth 0 and PLIMO_DIRECT_ONLY make no core plan: its bytes stay as
// the caller left them.
TEST(SphereSetUp, NoCorePlanWithoutBandwidthOrUnderDirectOnly) {
  for (auto [N, flags] :
       {std::pair{0, PLIMO_DEFAULT_FLAGS}, std::pair{7, PLIMO_DEFAULT_FLAGS | PLIMO_DIRECT_ONLY}}) {
    plimo_plan p;
    std::memset(&p, 0x5a, sizeof p);
    plim_plan before;
    std::memcpy(&before, &p.core_plan, sizeof before);
    plimo_init_advanced(&p, N, 4, flags);
    EXPECT_EQ(std::memcmp(&before, &p.core_plan, sizeof before), 0) << N;
    plimo_precompute_x(&p);
    plimo_finalize(&p);
    EXPECT_EQ(std::memcmp(&before, &p.core_plan, sizeof before), 0) << N;
  }
}

TEST(SphereRelease, LeavesNoDanglingPointer) {
  plimo_plan p;
  plimo_init_advanced(&p, 6, 9, PLIMO_DEFAULT_FLAGS | PLIMO_KEEP_F_HAT);
  plimo_finalize(&p);
  EXPECT_EQ(p.f_hat, nullptr);
  EXPECT_EQ(p.f, nullptr);
  EXPECT_EQ(p.x, nullptr);
  EXPECT_EQ(p.f_hat_work, nullptr);
  EXPECT_EQ(p.core_plan.x, nullptr);
  EXPECT_EQ(p.core_plan.f_hat, nullptr);
  EXPECT_EQ(p.core_plan.f, nullptr);

  // Arrays the flags leave to the caller stay the caller's.
  std::vector<fftw_complex> f_hat(16 * 16), f(9);
  std::vector<double> x(18);
  plimo_init_advanced(&p, 7, 9, 0);
  p.f_hat = f_hat.data();
  p.f = f.data();
  p.x = x.data();
  plimo_finalize(&p);
  EXPECT_EQ(p.f_hat, f_hat.data());
  EXPECT_EQ(p.f, f.data());
  EXPECT_EQ(p.x, x.data());

  plimo_finalize(nullptr);
}

TEST(SphereRelease, PlansAndPrecomputationsLeaveNothingBehind) {
  plimtest::AllocCounter counter;
  for (unsigned flags : {PLIMO_DEFAULT_FLAGS, PLIMO_DEFAULT_FLAGS | PLIMO_KEEP_F_HAT,
                         PLIMO_DEFAULT_FLAGS | PLIMO_DIRECT_ONLY}) {
    for (int N : {0, 3, 9}) {
      plimo_plan p;
      plimo_init_advanced(&p, N, 30, flags);
      plimo_finalize(&p);
      EXPECT_EQ(counter.outstanding(), 0) << flags << " N=" << N;
    }
  }
  for (int cycle = 0; cycle < 2; ++cycle) {
    for (unsigned flags : {0u, unsigned{PLIMO_FAST_ONLY}, unsigned{PLIMO_DIRECT_ONLY}}) {
      for (int N : {3, 20}) {
        plimo_precompute(N, 1000.0, flags, 0);
        // Fast-only at a degree below 5 keeps neither tables nor sets.
        EXPECT_EQ(counter.outstanding() > 0, !(flags == PLIMO_FAST_ONLY && N <= 4));
        {
          Plan plan(N, 30);
          plan.random(1);
          plimo_trafo(&plan.p);
          plimo_adjoint(&plan.p);
        }
        plimo_forget();
        EXPECT_EQ(counter.outstanding(), 0) << flags << " N=" << N;
      }
    }
  }
}

}  // namespace
