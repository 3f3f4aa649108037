// The window of cosine and sine plans as the precomputed tables show it:
// where a node's 2m+2 positions per dimension lie (centred on the nearest
// grid point, halfway cases to the even one), how positions outside the
// grid are mirrored back (with the sign, and not at all on 0 and 1/2, for
// the sine), and the values each table holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "plimcs/trig_plans.hpp"

namespace {

using plimtest::Trig;

template <class P>
class TrigWindow : public ::testing::Test {};

TYPED_TEST_SUITE(TrigWindow, plimtest::TrigKinds);

// The Kaiser-Bessel window at y grid steps from its centre.
double phi(double y, int m, double b) {
  const double s = double(m) * m - y * y;
  if (s > 0) return std::sinh(b * std::sqrt(s)) / (M_PI * std::sqrt(s));
  if (s < 0) return std::sin(b * std::sqrt(-s)) / (M_PI * std::sqrt(-s));
  return b / M_PI;
}

// Where position q of a grid of n points lands: the data are even (cosine)
// or odd (sine) about 0 and about the half period `top`, with period
// 2 top. Returns the grid index and the sign; sign 0 where odd data vanish.
struct Landing {
  std::int64_t index;
  int sign;
};
Landing land(bool odd, std::int64_t n, std::int64_t q) {
  const std::int64_t top = odd ? n + 1 : n - 1, P = 2 * top;
  std::int64_t r = ((q % P) + P) % P;
  int sign = 1;
  if (r > top) {
    r = P - r;
    sign = -1;
  }
  if (!odd) return {r, 1};
  if (r == 0 || r == top) return {0, 0};
  return {r - 1, sign};
}

// A plan that only holds nodes and a table.
template <class P>
struct TablePlan {
  TablePlan(std::vector<int> n, int m, unsigned table, const std::vector<double> &x) {
    const int d = static_cast<int>(n.size());
    std::vector<int> N(n.size(), 4);
    Trig<P>::init_guru(&p, d, N.data(), static_cast<int>(x.size()) / d, n.data(), m,
                       MALLOC_X | table, FFTW_ESTIMATE);
    std::copy(x.begin(), x.end(), p.x);
    Trig<P>::precompute_one_psi(&p);
  }
  ~TablePlan() { Trig<P>::finalize(&p); }
  std::vector<std::int64_t> indices(std::int64_t j) const {
    const std::int64_t L = p.psi_count[j];
    return {p.psi_grid_index + j * L, p.psi_grid_index + (j + 1) * L};
  }
  P p{};
};

TEST(TrigWindow, MirroredPositionsOfTheExamples) {
  // Cosine n = 5 (period 8), m = 3, x = 1/8: centre 1, positions -2 .. 5.
  TablePlan<plimc_plan> c({5}, 3, PRE_FULL_PSI, {0.125});
  EXPECT_EQ(c.indices(0), (std::vector<std::int64_t>{2, 1, 0, 1, 2, 3, 4, 3}));
  for (int l = 0; l < 8; ++l) EXPECT_GT(c.p.psi[l], 0.0) << l;

  // Sine n = 3 (period 8): signs -, -, 0, +, +, +, 0, -.
  TablePlan<plims_plan> s({3}, 3, PRE_FULL_PSI, {0.125});
  EXPECT_EQ(s.indices(0), (std::vector<std::int64_t>{1, 0, 0, 0, 1, 2, 0, 2}));
  const int signs[] = {-1, -1, 0, 1, 1, 1, 0, -1};
  for (int l = 0; l < 8; ++l) {
    const double w = s.p.psi[l];
    EXPECT_EQ(w > 0 ? 1 : w < 0 ? -1 : 0, signs[l]) << l;
    // The same period and window shape as the cosine plan's.
    if (signs[l] != 0) {
      EXPECT_EQ(std::fabs(w), c.p.psi[l]) << l;
    }
  }

  // Cosine node at 0, n >= m + 2: positions -m .. m+1 land on m .. 1, 0,
  // 1 .. m+1.
  TablePlan<plimc_plan> zero({33}, 4, PRE_FULL_PSI, {0.0});
  EXPECT_EQ(zero.indices(0), (std::vector<std::int64_t>{4, 3, 2, 1, 0, 1, 2, 3, 4, 5}));
}

// P x = 2.5 has centre 2 and P x = 3.5 centre 4 (period 64).
TYPED_TEST(TrigWindow, HalfwayCentresRoundToEven) {
  const int n = Trig<TypeParam>::odd ? 31 : 33;
  TablePlan<TypeParam> t({n}, 1, PRE_FULL_PSI, {2.5 / 64, 3.5 / 64});
  const std::int64_t shift = Trig<TypeParam>::odd ? 1 : 0;
  EXPECT_EQ(t.indices(0), (std::vector<std::int64_t>{1 - shift, 2 - shift, 3 - shift, 4 - shift}));
  EXPECT_EQ(t.indices(1), (std::vector<std::int64_t>{3 - shift, 4 - shift, 5 - shift, 6 - shift}));
}

// Every entry of the full table against the positions and values written
// out here: in one to three dimensions, on grids wider and narrower than
// the window (a window that bounces between the two ends), with nodes on 0,
// near 1/2 and at random.
TYPED_TEST(TrigWindow, FullTableEntriesMirrorEveryPosition) {
  const bool odd = Trig<TypeParam>::odd;
  struct Case {
    std::vector<int> n;
    int m;
  } cases[] = {{{40}, 8}, {{3}, 6}, {{2}, 5}, {{12, 5}, 4}, {{6, 9, 4}, 2}, {{30, 30}, 1}};
  for (const auto &c : cases) {
    const int d = static_cast<int>(c.n.size()), M = 5, W = 2 * c.m + 2;
    plimtest::Random r(7);
    std::vector<double> x(d * M);
    for (double &v : x) v = r.uniform(0.0, 0.5);
    for (int t = 0; t < d; ++t) x[t] = 0.0, x[d + t] = 0.49999;
    TablePlan<TypeParam> tp(c.n, c.m, PRE_FULL_PSI, x);
    std::int64_t L = 1;
    double peak = 1;
    for (int t = 0; t < d; ++t) L *= W, peak *= phi(0, c.m, tp.p.b[t]);
    for (int j = 0; j < M; ++j) {
      ASSERT_EQ(tp.p.psi_count[j], L);
      std::vector<std::int64_t> u(d);
      for (int t = 0; t < d; ++t)
        u[t] = std::llround(std::nearbyint(2 * Trig<TypeParam>::top(c.n[t]) * x[j * d + t])) - c.m;
      for (std::int64_t e = 0; e < L; ++e) {
        std::int64_t rest = e, index = 0, place = 1;
        double weight = 1;
        for (int t = d - 1; t >= 0; --t) {
          const std::int64_t l = rest % W, q = u[t] + l;
          rest /= W;
          const Landing at = land(odd, c.n[t], q);
          const int P = 2 * Trig<TypeParam>::top(c.n[t]);
          weight *= at.sign * phi(P * x[j * d + t] - double(q), c.m, tp.p.b[t]);
          index += at.index * place;
          place *= c.n[t];
        }
        const std::string what = ::testing::PrintToString(c.n) + " m=" + std::to_string(c.m) +
                                 " node " + std::to_string(j) + " entry " + std::to_string(e);
        EXPECT_EQ(tp.p.psi_grid_index[j * L + e], index) << what;
        if (weight == 0) {
          EXPECT_EQ(tp.p.psi[j * L + e], 0.0) << what;
        } else {
          EXPECT_NEAR(tp.p.psi[j * L + e], weight, 1e-14 * std::fabs(peak)) << what;
        }
      }
    }
  }
}

// The per-point table holds the window at the node's positions without any
// mirroring; the two-factor table the window at the first position and
// exp(2 (P x - u) / b).
TYPED_TEST(TrigWindow, PointAndFactorTables) {
  const int n = 21, m = 3, W = 8;
  const int P = 2 * Trig<TypeParam>::top(n);
  const std::vector<double> x = {0.0, 0.31, 0.01, 0.27, 0.4999, 0.12};  // three nodes, d = 2
  TablePlan<TypeParam> psi({n, n}, m, PRE_PSI, x);
  TablePlan<TypeParam> fg({n, n}, m, PRE_FG_PSI, x);
  for (int j = 0; j < 3; ++j) {
    for (int t = 0; t < 2; ++t) {
      const double xt = x[j * 2 + t];
      const double u = std::nearbyint(P * xt) - m;
      const double b = psi.p.b[t];
      // Positions formed otherwise than here move a value by a few units of
      // rounding of the window's peak.
      const double peak = phi(0, m, b);
      for (int l = 0; l < W; ++l)
        EXPECT_NEAR(psi.p.psi[(j * 2 + t) * W + l], phi(P * xt - (u + l), m, b), 1e-14 * peak)
            << j << " " << t << " " << l;
      EXPECT_NEAR(fg.p.psi[2 * (j * 2 + t)], phi(P * xt - u, m, b), 1e-14 * peak);
      const double E = std::exp(2 * (P * xt - u) / b);
      EXPECT_NEAR(fg.p.psi[2 * (j * 2 + t) + 1], E, 1e-14 * E);
    }
  }
}

// A single precomputation fills only its own table; on a plan with another
// table it does nothing.
TYPED_TEST(TrigWindow, SinglePrecomputationsTouchOnlyTheirOwnTable) {
  using Api = Trig<TypeParam>;
  int N[] = {12}, n[] = {25};
  TypeParam p{};
  Api::init_guru(&p, 1, N, 3, n, 2, MALLOC_X | PRE_PSI, FFTW_ESTIMATE);
  for (int j = 0; j < 3; ++j) p.x[j] = 0.1 * j;
  for (int i = 0; i < 18; ++i) p.psi[i] = -7.0;
  Api::precompute_lin_psi(&p);
  Api::precompute_fg_psi(&p);
  Api::precompute_full_psi(&p);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(p.psi[i], -7.0);
  Api::precompute_psi(&p);
  for (int i = 0; i < 18; ++i) EXPECT_NE(p.psi[i], -7.0);
  Api::finalize(&p);
}

}  // namespace
