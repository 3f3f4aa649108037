// The node kernels of every instruction set this processor has (the SSE2
// baseline always) against the direct sums, for one to three dimensions,
// m = 2 .. 8, every source of window values (table, interpolated table,
// formula and polynomial), sorted or not, blockwise or atomic spreading,
// on teams of 1, 2, 3 and 8 threads; the general path of four dimensions on
// the same teams; the blockwise adjoint repeats bit for bit on a fixed
// team; and the window's polynomial against the window formula in long
// double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fast_test_plans.hpp"
#include "plim/node_kernels_table.hpp"
#include "plim/window_poly.hpp"
#include "util/util.hpp"
#include "whole_teams.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

// Whole teams for small plans, a chosen kernel set and a chosen threshold
// of the window's polynomial, each restored afterwards.
class NodeKernels : public ::testing::Test {
 protected:
  void TearDown() override { plim::fast::set_poly_threshold(plim::fast::kPolyFitPoints); }
  plimtest::WholeTeams whole_;
};

double window_error(int m, int d) {
  const double per_dim[] = {0, 0, 4e-4, 6e-6, 6e-8, 1e-9, 1e-11, 2e-13, 1e-14};
  return per_dim[m] * d;
}

struct Source {
  const char *name;
  unsigned bit;
  bool poly;  // the evaluated window by its polynomial
};

const Source kSources[] = {{"PRE_PSI", PRE_PSI, false},
                           {"PRE_PSI filled by the polynomial", PRE_PSI, true},
                           {"PRE_LIN_PSI", PRE_LIN_PSI, false},
                           {"formula", 0, false},
                           {"polynomial", 0, true},
                           {"FG_PSI polynomial", FG_PSI, true}};

// The fast transform and adjoint of the plan's data against the direct
// sums.
void expect_direct(Plan &plan, double tol, const std::string &what) {
  const std::vector<cplx> f = plan.f();
  const std::vector<cplx> fast = plan.trafo();
  const std::vector<cplx> exact = plan.trafo_direct();
  plan.set_f(f);
  const std::vector<cplx> fast_adj = plan.adjoint();
  const std::vector<cplx> exact_adj = plan.adjoint_direct();
  EXPECT_LT(rel_error(fast, exact), tol) << what;
  EXPECT_LT(rel_error(fast_adj, exact_adj), tol) << what;
}

const char *const kSetNames[] = {"SSE2", "AVX2", "AVX-512"};

// fn(level, N, m) on every kernel set of this processor (selected), for
// shapes of one to three dimensions and m = 2 .. 8 below N_0.
template <class Fn>
void for_sets_shapes_widths(Fn &&fn) {
  const std::vector<std::vector<int>> shapes = {{40}, {20, 18}, {12, 12, 14}};
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (const auto &N : shapes)
      for (int m = 2; m <= 8; ++m)
        if (m < N[0]) fn(level, N, m);
  }
}

TEST_F(NodeKernels, EverySetAgainstTheDirectSums) {
  for_sets_shapes_widths([](int level, const std::vector<int> &N, int m) {
    const int d = static_cast<int>(N.size());
    for (const Source &src : kSources) {
      plim::fast::set_poly_threshold(src.poly ? 0 : plim::fast::kPolyFitPoints);
      for (unsigned sort :
           {0u, unsigned{SORT_NODES}, unsigned{SORT_NODES | OMP_BLOCKWISE_ADJOINT}}) {
        const int threads = 1 + (m + static_cast<int>(sort != 0)) % 3;  // 1 .. 3, varied
        plimtest::Threads team(m == 8 ? 8 : threads);
        Plan plan(N, 30, m, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | sort | src.bit);
        plan.random(7 * m + d);
        const double tol =
            src.bit == PRE_LIN_PSI ? std::max(window_error(m, d), 5e-8) : window_error(m, d);
        expect_direct(plan, tol,
                      std::string(kSetNames[level]) + " d=" + std::to_string(d) +
                          " m=" + std::to_string(m) + " " + src.name + (sort ? " sorted" : "") +
                          (sort & OMP_BLOCKWISE_ADJOINT ? " blockwise" : ""));
      }
    }
  });
}

// Nodes crowded on three lines of the last dimension, so that neighbours
// in grid order share their outer rows and start a few points apart (the
// gather and the spreading take such runs of nodes together), some on the
// same point, some at the wrap of the last dimension and at the edges of
// the threads' rows; sorted and blockwise on teams of 1 and 3 threads, and
// unsorted on one.
TEST_F(NodeKernels, NodesSharingTheirRowsAgainstTheDirectSums) {
  const double lines[3] = {-0.5, 0.1, 0.4999};
  for_sets_shapes_widths([&](int level, const std::vector<int> &N, int m) {
    const int d = static_cast<int>(N.size());
    for (const auto &[sort, threads] : {std::pair<unsigned, int>{0u, 1},
                                        {SORT_NODES | OMP_BLOCKWISE_ADJOINT, 1},
                                        {SORT_NODES | OMP_BLOCKWISE_ADJOINT, 3}}) {
      plimtest::Threads team(threads);
      const int M = 150;
      Plan plan(N, M, m, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI | sort);
      plimtest::Random r(5 * m + d);
      for (int j = 0; j < M; ++j) {
        for (int t = 0; t + 1 < d; ++t) plan.p.x[j * d + t] = lines[(j + t) % 3];
        // A tenth of the nodes on the point of the node before.
        plan.p.x[j * d + d - 1] =
            j > 0 && j % 10 == 0 ? plan.p.x[(j - 1) * d + d - 1] : r.uniform(-0.5, 0.5);
      }
      plim_precompute_one_psi(&plan.p);
      plan.random_data(m);
      expect_direct(plan, window_error(m, d),
                    std::string(kSetNames[level]) + " d=" + std::to_string(d) +
                        " m=" + std::to_string(m) + (sort ? " blockwise" : "") +
                        " threads=" + std::to_string(threads));
    }
  });
}

// Long runs of nodes with the same outer rows (more than the kernels take
// at once), their last coordinates spread over the whole row so that some
// windows run past its end; grid rows a whole number of registers long
// (32) and not (30, 34); sorted and blockwise on teams of 1, 3 and 8, and
// unsorted; every set. The transform gives the same bits on every team.
TEST_F(NodeKernels, LongRunsOfSharedRowsAgainstTheDirectSums) {
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (int last : {32, 30, 34}) {
      for (int d : {2, 3}) {
        for (int m : {3, 7}) {
          const std::vector<int> N =
              d == 2 ? std::vector<int>{16, 14} : std::vector<int>{16, 16, 14};
          const std::vector<int> n =
              d == 2 ? std::vector<int>{32, last} : std::vector<int>{32, 32, last};
          std::vector<cplx> first;
          for (const auto &[sort, threads] :
               {std::pair<unsigned, int>{SORT_NODES | OMP_BLOCKWISE_ADJOINT, 1},
                {SORT_NODES | OMP_BLOCKWISE_ADJOINT, 3},
                {SORT_NODES | OMP_BLOCKWISE_ADJOINT, 8},
                {0u, 3}}) {
            plimtest::Threads team(threads);
            const int M = 200;
            Plan plan(N, M, n, m,
                      plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI | sort);
            plimtest::Random r(3 * m + d + last);
            // Two outer rows: nodes 0 .. 139 on one, the rest on the other.
            for (int j = 0; j < M; ++j) {
              for (int t = 0; t + 1 < d; ++t)
                plan.p.x[j * d + t] = j < 140 ? 0.21 + 0.001 * t : -0.4;
              plan.p.x[j * d + d - 1] = r.uniform(-0.5, 0.5);
            }
            plim_precompute_one_psi(&plan.p);
            plan.random_data(m + d);
            const std::string what = std::string(kSetNames[level]) + " d=" + std::to_string(d) +
                                     " m=" + std::to_string(m) + " n_last=" + std::to_string(last) +
                                     " threads=" + std::to_string(threads) +
                                     (sort ? " blockwise" : "");
            const std::vector<cplx> f_hat = plan.f_hat();
            expect_direct(plan, window_error(m, d), what);
            plan.set_f_hat(f_hat);
            const std::vector<cplx> f = plan.trafo();
            if (first.empty()) first = f;
            EXPECT_EQ(std::memcmp(first.data(), f.data(), f.size() * sizeof(cplx)), 0) << what;
          }
        }
      }
    }
  }
}

// Four dimensions take the general path (every strategy, the full table up
// to m = 4), on teams of 1, 2, 3 and 8 threads.
TEST_F(NodeKernels, GeneralPathOnTeamsAgainstTheDirectSums) {
  const std::vector<int> N = {8, 8, 8, 10};
  for (int m = 2; m <= 7; ++m) {
    for (const auto &s : plimtest::strategies()) {
      if (s.bit == PRE_FULL_PSI && m > 4) continue;
      for (int threads : {1, 2, 3, 8}) {
        plimtest::Threads team(threads);
        Plan plan(N, 12, m,
                  plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | SORT_NODES |
                      OMP_BLOCKWISE_ADJOINT | s.bit);
        plan.random(11 * m + threads);
        const double tol =
            s.bit == PRE_LIN_PSI ? std::max(window_error(m, 4), 5e-8) : window_error(m, 4);
        expect_direct(
            plan, tol,
            "m=" + std::to_string(m) + " " + s.name + " threads=" + std::to_string(threads));
      }
    }
  }
}

// A grid whose length is not a power of two (sigma = 2): n x is rounded by
// up to half a unit of some 5e4, which would shift the window off the node
// by up to 4e-12 grid steps and the phase of the highest frequency by a
// quarter turn of that. The
// polynomial takes the exact offset: every sample of the single highest
// frequency, exp(-2 pi i k x), to the window's accuracy.
TEST_F(NodeKernels, GridNotAPowerOfTwoKeepsTheWindowOnTheNode) {
  const int N = 3 << 14, n = 2 * N, M = 4000, m = 8;
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (unsigned table : {0u, unsigned{PRE_PSI}}) {
      plim::fast::set_poly_threshold(0);
      Plan plan({N}, M, {n}, m, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | table);
      plimtest::Random r(9);
      for (int j = 0; j < M; ++j) plan.p.x[j] = r.uniform(0.3, 0.5);
      plim_precompute_one_psi(&plan.p);
      for (int k = 0; k < N; ++k) plan.p.f_hat[k][0] = plan.p.f_hat[k][1] = 0.0;
      const int kmax = N / 2 - 1;
      plan.p.f_hat[N - 1][0] = 1.0;
      const std::vector<cplx> f = plan.trafo();
      double worst = 0.0;
      for (int j = 0; j < M; ++j) {
        const long double a = -2.0L * 3.14159265358979323846264338327950288L * kmax * plan.p.x[j];
        worst = std::max(worst, std::abs(f[j] - cplx(std::cos(a), std::sin(a))));
      }
      EXPECT_LT(worst, 1e-13) << kSetNames[level] << (table ? " PRE_PSI" : " polynomial");
    }
  }
}

bool same_bits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0);
}

// One plan run twice on the same team gives the same bits, for every set;
// the transform also for any team.
TEST_F(NodeKernels, RepeatBitForBit) {
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (const std::vector<int> &N : {std::vector<int>{64}, {24, 20}, {12, 10, 12}}) {
      Plan plan(N, 400, 5,
                plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI | SORT_NODES |
                    OMP_BLOCKWISE_ADJOINT);
      plan.random(3);
      const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
      std::vector<cplx> trafo[3], adjoint[2];
      for (int run = 0; run < 3; ++run) {
        plimtest::Threads team(run < 2 ? 5 : 3);
        plan.set_f_hat(f_hat);
        trafo[run] = plan.trafo();
        plan.set_f(f);
        if (run < 2) adjoint[run] = plan.adjoint();
      }
      EXPECT_TRUE(same_bits(trafo[0], trafo[1])) << level << " d=" << N.size();
      EXPECT_TRUE(same_bits(trafo[0], trafo[2])) << level << " d=" << N.size();
      EXPECT_TRUE(same_bits(adjoint[0], adjoint[1])) << level << " d=" << N.size();
    }
  }
}

// The window formula of the library, in long double.
long double phi(long double y, long double m, long double b) {
  const long double pi = 3.14159265358979323846264338327950288L, s = m * m - y * y;
  if (s > 0) return std::sinh(b * std::sqrt(s)) / (pi * std::sqrt(s));
  if (s < 0) return std::sin(b * std::sqrt(-s)) / (pi * std::sqrt(-s));
  return b / pi;
}

// The largest distance from the window formula of the piece q of support
// point i of a polynomial of degree deg (coefficients coef, laid out as in
// WindowPoly), evaluated by Horner's rule with fused multiply-adds.
double piece_error(const double *coef, int deg, int q, int i, int m, double b) {
  using plim::fast::kPolyLanes;
  using plim::fast::kPolyPieces;
  double worst = 0.0;
  for (int k = 0; k <= 64; ++k) {
    const double z = -0.5 + k / 64.0;
    double v = coef[(q * (deg + 1) + deg) * kPolyLanes + i];
    for (int c = deg - 1; c >= 0; --c)
      v = std::fma(v, z, coef[(q * (deg + 1) + c) * kPolyLanes + i]);
    const long double y = m - i + (q + 0.5L + z) / kPolyPieces;
    worst = std::max(worst, static_cast<double>(std::fabs(v - phi(y, m, b))));
  }
  return worst;
}

// Every piece of both polynomials (support point i, quarter q) against the
// window's largest value, PHI(0), the scale of the sums that the
// transforms form from it: the table's within a few units of its rounding,
// the calls' of lower degree within two.
TEST(WindowPoly, WithinAFewUnitsOfRoundingOfTheWindow) {
  using plim::fast::kPolyDegree;
  using plim::fast::kPolyLanes;
  using plim::fast::kPolyPieces;
  constexpr double kUnit = 1.1102230246251565e-16;
  for (double sigma : {1.25, 1.5, 2.0, 3.0, 4.0}) {
    const double b = 3.141592653589793 * (2.0 - 1.0 / sigma);
    for (int m = 2; m <= 8; ++m) {
      plim::fast::WindowPoly poly;
      plim::fast::fit_window_poly(poly, m, b);
      const int call = plim::fast::kCallDegree;
      const double largest = static_cast<double>(phi(0, m, b));
      for (int i = 0; i < 2 * m + 2; ++i) {
        for (int q = 0; q < kPolyPieces; ++q) {
          EXPECT_LT(piece_error(poly.coef, kPolyDegree, q, i, m, b), 4 * kUnit * largest)
              << "sigma=" << sigma << " m=" << m << " i=" << i << " piece " << q;
          EXPECT_LT(piece_error(poly.call, call, q, i, m, b), 2 * kUnit * largest)
              << "degree " << call << " sigma=" << sigma << " m=" << m << " i=" << i << " piece "
              << q;
        }
      }
      for (int i = 2 * m + 2; i < kPolyLanes; ++i) {
        EXPECT_EQ(poly.coef[i], 0.0);
        EXPECT_EQ(poly.call[i], 0.0);
      }
    }
  }
}

// The kept polynomial of a shape is the one fitted for it.
TEST(WindowPoly, KeptPolynomialIsTheFittedOne) {
  for (double b : {3.9269908169872414, 4.71238898038469}) {
    for (int m = 2; m <= 8; ++m) {
      plim::fast::WindowPoly fresh;
      plim::fast::fit_window_poly(fresh, m, b);
      const plim::fast::WindowPoly &kept = plim::fast::window_poly(m, b);
      EXPECT_EQ(std::memcmp(&fresh, &kept, sizeof fresh), 0) << "m=" << m;
      EXPECT_EQ(&kept, &plim::fast::window_poly(m, b));
    }
  }
}

// PRE_PSI rows filled from the polynomial hold the window at every support
// point within a few tens of units of rounding of the node's largest value
// there: up to 23 measured, where the window formula evaluated in double
// lies up to 53 units off (the rounding of its distance argument). One to
// five dimensions: the rows of several nodes and dimensions are evaluated
// together, and with five dimensions a group of rows ends inside a node.
TEST_F(NodeKernels, PolynomialTableHoldsTheWindow) {
  plim::fast::set_poly_threshold(0);
  const std::vector<std::vector<int>> shapes = {{20}, {20, 18}, {12, 12, 14}, {6, 6, 6, 6, 8}};
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (const auto &N : shapes) {
      const int d = static_cast<int>(N.size());
      std::vector<int> n = Plan::twice(N);
      n[0] += 8;
      for (int m = 2; m <= 8 && m < N[0] && 2 * m + 2 < 2 * N[0]; ++m) {
        const int M = 41;
        Plan plan(N, M, n, m, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PSI);
        plan.random(m);
        const int W = 2 * m + 2;
        for (int j = 0; j < M; ++j) {
          for (int t = 0; t < d; ++t) {
            const double x = plan.p.x[d * j + t], nt = static_cast<double>(plan.p.n[t]);
            const double u = std::floor(nt * x) - m;
            double worst = 0.0, largest = 0.0;
            for (int i = 0; i < W; ++i) {
              const long double want = phi((x - (u + i) / nt) * nt, m, plan.p.b[t]);
              worst = std::max(worst, std::fabs(plan.p.psi[(d * j + t) * W + i] - double(want)));
              largest = std::max(largest, static_cast<double>(std::fabs(want)));
            }
            EXPECT_LT(worst, 32 * 1.1102230246251565e-16 * largest)
                << kSetNames[level] << " d=" << d << " m=" << m << " node " << j << " dim " << t;
          }
        }
      }
    }
  }
}

// The kernels take a PRE_PSI plan's window values from its table, whether
// the table was filled from the polynomial or from the formula, the nodes
// sorted or not: with every entry doubled, the transform and the adjoint
// come out 2^d times as large, bit for bit (every product of d window
// values doubles d times, exactly).
TEST_F(NodeKernels, KernelsReadTheTable) {
  const std::vector<std::vector<int>> shapes = {{40}, {20, 18}, {12, 12, 14}};
  for (int level = 0; level < plim::fast::node_kernel_levels(); ++level) {
    plim::fast::select_node_kernels(level);
    for (const auto &N : shapes) {
      const int d = static_cast<int>(N.size());
      for (const bool poly : {false, true}) {
        plim::fast::set_poly_threshold(poly ? 0 : plim::fast::kPolyFitPoints);
        for (unsigned sort : {0u, unsigned{SORT_NODES | OMP_BLOCKWISE_ADJOINT}}) {
          for (int threads : {1, 3}) {
            plimtest::Threads team(threads);
            const int m = 5, M = 60;
            Plan plan(N, M, m, plimtest::kOwned | FFT_OUT_OF_PLACE | PRE_PHI_HUT | PRE_PSI | sort);
            plan.random(11 * d + m);
            const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
            const std::vector<cplx> trafo = plan.trafo();
            plan.set_f(f);
            const std::vector<cplx> adjoint = plan.adjoint();
            const int64_t entries = int64_t{d} * M * (2 * m + 2);
            for (int64_t e = 0; e < entries; ++e) plan.p.psi[e] *= 2.0;
            plan.set_f_hat(f_hat);
            const std::vector<cplx> trafo2 = plan.trafo();
            plan.set_f(f);
            const std::vector<cplx> adjoint2 = plan.adjoint();
            const double scale = std::ldexp(1.0, d);
            const std::string what = std::string(kSetNames[level]) + " d=" + std::to_string(d) +
                                     (poly ? " filled by the polynomial" : "") +
                                     (sort ? " sorted" : "") +
                                     " threads=" + std::to_string(threads);
            for (int j = 0; j < M; ++j) ASSERT_EQ(trafo2[j], scale * trafo[j]) << what;
            for (std::size_t k = 0; k < adjoint.size(); ++k)
              ASSERT_EQ(adjoint2[k], scale * adjoint[k]) << what;
          }
        }
      }
    }
  }
}

}  // namespace
