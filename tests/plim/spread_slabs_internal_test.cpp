// The 3-d spreading in slabs: the parts of the slabs cover every row and
// halo row once on any team, the form serves exactly where the grids lie
// apart and two slabs fit, and the adjoint of plans in slabs matches the
// direct sums on every kernel set, with the same bits on every team.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"
#include "plim/blockwise.hpp"
#include "plim/node_kernels_table.hpp"
#include "util/util.hpp"
#include "whole_teams.hpp"

namespace {

using plim::fast::Slabs;
using plimtest::cplx;
using plimtest::Plan;
using std::int64_t;

// Slabs over n0 rows for a window of 2m+2 rows, as slabs_of forms them.
Slabs slabs(int64_t n0, int64_t m) {
  Slabs s;
  s.n0 = n0;
  s.rest = 1;
  s.h = 2 * m + 1;
  s.count = n0 / s.h;
  return s;
}

TEST(SpreadSlabs, SlabsAreAtLeastAHaloDeepAndCoverTheRows) {
  for (int64_t n0 : {10, 15, 16, 31, 48, 128, 130})
    for (int64_t m : {0, 1, 2, 4, 7, 8}) {
      const Slabs s = slabs(n0, m);
      if (s.count < 2) continue;
      EXPECT_EQ(s.first(0), 0);
      EXPECT_EQ(s.first(s.count), n0);
      for (int64_t k = 0; k < s.count; ++k) EXPECT_GE(s.depth(k), s.h) << n0 << " " << m;
    }
}

// Every (slab, row of the slab or of its halo) is spread by exactly one
// part of one thread, for teams smaller and larger than the slab count.
TEST(SpreadSlabs, PartsCoverEverySlabRowOnceOnAnyTeam) {
  for (int64_t n0 : {10, 48, 128, 130})
    for (int64_t m : {1, 2, 7}) {
      const Slabs s = slabs(n0, m);
      if (s.count < 2) continue;
      for (int64_t T : {1, 2, 3, 7, 8, 9, 15, 40, 300}) {
        std::vector<std::vector<int>> seen(s.count);
        for (int64_t k = 0; k < s.count; ++k) seen[k].assign(s.depth(k) + s.h, 0);
        for (int64_t t = 0; t < T; ++t)
          plim::fast::for_each_slab_part(s, T, t, [&](int64_t k, int64_t e0, int64_t e1) {
            ASSERT_LE(e0, e1);
            for (int64_t e = e0; e <= e1; ++e) ++seen[k][e];
          });
        for (int64_t k = 0; k < s.count; ++k)
          for (int64_t e = 0; e < s.depth(k) + s.h; ++e)
            EXPECT_EQ(seen[k][e], 1)
                << "n0=" << n0 << " m=" << m << " T=" << T << " slab " << k << " row " << e;
      }
    }
}

TEST(SpreadSlabs, ServeWhereTheGridsLieApartAndTwoSlabsFit) {
  struct Case {
    std::vector<int> N;
    int m;
    unsigned place;
    bool slabs;
  };
  const Case cases[] = {{{24, 6, 8}, 5, FFT_OUT_OF_PLACE, true},   // n0 = 48, 4 slabs of 11+
                        {{10, 6, 8}, 4, FFT_OUT_OF_PLACE, true},   // 20 rows: two slabs of 10
                        {{10, 6, 8}, 5, FFT_OUT_OF_PLACE, false},  // 20 rows: one slab of 11
                        {{24, 6, 8}, 5, 0, false},                 // in place: no room
                        {{24, 6}, 5, FFT_OUT_OF_PLACE, false}};    // two dimensions
  for (const Case &c : cases) {
    Plan plan(c.N, 10, c.m, plimtest::kOwned | c.place | PRE_PSI | SORT_NODES);
    plan.p.g_hat = plan.p.g_hat_buf;
    plan.p.g = plan.p.g_buf;
    Slabs s;
    EXPECT_EQ(plim::fast::slabs_of(plan.p, 0, s), c.slabs)
        << c.N.size() << "-d N0=" << c.N[0] << " m=" << c.m << (c.place ? "" : " in place");
    // Shifted keys must still tell a node's row.
    if (c.slabs) {
      EXPECT_TRUE(plim::fast::slabs_of(plan.p, 6, s));   // rest 192: a multiple of 64
      EXPECT_FALSE(plim::fast::slabs_of(plan.p, 7, s));  // not of 128
    }
  }
}

class SlabPlans : public ::testing::Test {
  plimtest::WholeTeams whole_;
};

bool same_bits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0;
}

// A coordinate in [-0.5, 0.5) whose window's first row is `row`: n0 x a
// little above row + m, modulo n0.
double starting_at(int64_t row, int64_t m, int64_t n0) {
  const double x = (static_cast<double>((row + m) % n0) + 1e-6) / static_cast<double>(n0);
  return x >= 0.5 ? x - 1.0 : x;
}

// Plans whose first dimension holds two to six slabs (slabs of uneven depth
// among them), nodes on the slab edges and the wraps among random ones,
// sorted or in the plan's private order, PRE_PSI or the evaluated window:
// the adjoint against the direct sums, the same bits on teams of one to
// eight threads (fewer and more threads than slabs).
TEST_F(SlabPlans, AdjointAgainstTheDirectSumsWithTheSameBitsOnEveryTeam) {
  const char *const set_names[] = {"SSE2", "AVX2", "AVX-512"};
  const double tol[] = {0, 0, 1e-3, 2e-5, 2e-7, 3e-9, 3e-11, 6e-13, 4e-14};
  struct Shape {
    std::vector<int> N;
    int m;
  };
  // (n0 = 20, 32, 48, 52, 80: slabs 5 5 5 5, 8 8 8 8, 12 12 12 12, 18 17 17,
  // 20 20 20 20.)
  const Shape shapes[] = {
      {{10, 6, 8}, 2}, {{16, 8, 6}, 3}, {{24, 8, 8}, 5}, {{26, 10, 10}, 7}, {{40, 10, 10}, 8}};
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (const Shape &sh : shapes)
      for (unsigned word : {PRE_PSI | SORT_NODES, 0u}) {
        Plan plan(sh.N, 200, sh.m, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | word);
        plan.random(11 * sh.m);
        // Nodes on the first and last rows of every slab of the first
        // dimension.
        const int64_t n0 = plan.p.n[0], h = 2 * sh.m + 1, count = n0 / h;
        for (int64_t k = 0, j = 3; k < count && j + 1 < plan.p.node_count; ++k, j += 2) {
          const int64_t first = k * (n0 / count) + std::min(k, n0 % count);
          const int64_t last = (k + 1) * (n0 / count) + std::min(k + 1, n0 % count) - 1;
          plan.p.x[3 * j] = starting_at(first, sh.m, n0);
          plan.p.x[3 * (j + 1)] = starting_at(last, sh.m, n0);
        }
        plim_precompute_one_psi(&plan.p);
        const std::vector<cplx> f = plan.f(), exact = plan.adjoint_direct();
        const std::string what = std::string(set_names[level]) + " N0=" + std::to_string(sh.N[0]) +
                                 " m=" + std::to_string(sh.m) +
                                 (word ? " PRE_PSI sorted" : " evaluated, own order");
        std::vector<cplx> first;
        for (int threads : {1, 3, 5, 8}) {
          plimtest::Threads team(threads);
          plan.set_f(f);
          const std::vector<cplx> fast = plan.adjoint();
          EXPECT_LT(plimtest::rel_error(fast, exact), tol[sh.m]) << what << " T=" << threads;
          if (first.empty())
            first = fast;
          else
            EXPECT_TRUE(same_bits(fast, first)) << what << " T=" << threads;
        }
      }
  }
}

}  // namespace
