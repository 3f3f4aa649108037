// The blockwise adjoint repeats bit for bit on a fixed team, in every
// dimension and with every window strategy: each grid point belongs to one
// thread, which adds its contributions in the walk's order. Nodes crowd
// into a corner of the grid, so that many windows overlap and an atomic
// spreading would add in a different order from run to run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;

bool same_bits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0);
}

struct Shape {
  const char *name;
  std::vector<int> N;
  int M, m;
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.name; }

class BlockwiseRepeat : public testing::TestWithParam<Shape> {};

TEST_P(BlockwiseRepeat, EveryStrategyGivesTheSameBitsTwice) {
  const Shape &s = GetParam();
  const int d = static_cast<int>(s.N.size());
  plimtest::Threads team(4);
  for (const auto &strategy : plimtest::strategies()) {
    if (strategy.bit == PRE_FULL_PSI && d > 3) continue;  // 8^4 entries a node: too large
    Plan plan(s.N, s.M, s.m,
              plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | SORT_NODES |
                  OMP_BLOCKWISE_ADJOINT | strategy.bit);
    plimtest::Random r(17);
    // Half the nodes within a few grid steps of one point.
    for (int j = 0; j < s.M; ++j)
      for (int t = 0; t < d; ++t)
        plan.p.x[j * d + t] = j % 2 ? r.uniform(-0.5, 0.5) : r.uniform(0.1, 0.1 + 4.0 / s.N[t]);
    plim_precompute_one_psi(&plan.p);
    plan.random_data(3);
    const std::vector<cplx> f = plan.f();
    std::vector<cplx> first;
    for (int run = 0; run < 4; ++run) {
      plan.set_f(f);
      const std::vector<cplx> now = plan.adjoint();
      if (run == 0)
        first = now;
      else
        EXPECT_TRUE(same_bits(first, now)) << strategy.name << " run " << run;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BlockwiseRepeat,
                         testing::Values(Shape{"OneDimension", {512}, 20000, 5},
                                         Shape{"TwoDimensions", {64, 48}, 20000, 4},
                                         Shape{"ThreeDimensions", {16, 16, 12}, 10000, 3},
                                         Shape{"FourDimensions", {12, 12, 12, 12}, 5000, 3}),
                         [](const testing::TestParamInfo<Shape> &info) { return info.param.name; });

}  // namespace
