// The four iterations over dense test plans, real and complex: they reach
// the least-squares solution computed directly, reduce what theory says
// each one reduces, and expose norms equal to the values recomputed from
// the iterate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solver/dense_plan.hpp"

namespace {

using namespace soltest;

constexpr int64_t kRows = 24, kCols = 8;  // three samples per coefficient

std::string flag_name(unsigned flags) {
  std::string s;
  const std::pair<unsigned, const char *> names[] = {{SOLVER_LANDWEBER, "landweber"},
                                                     {SOLVER_STEEPEST_DESCENT, "steepest"},
                                                     {SOLVER_CGNR, "cgnr"},
                                                     {SOLVER_CGNE, "cgne"},
                                                     {SOLVER_LANDWEBER_NORMS, "norms"},
                                                     {SOLVER_WEIGHTS, "weights"},
                                                     {SOLVER_DAMPING, "damping"}};
  for (auto [bit, name] : names)
    if (flags & bit) s += std::string(s.empty() ? "" : "+") + name;
  return s;
}

// A relaxation parameter below 2 / ||W^1/2 A D^1/2||^2: the inverse of the
// squared Frobenius norm of W^1/2 A D^1/2.
template <class K>
double landweber_alpha(const DensePlan<K> &p, const std::vector<double> &w,
                       const std::vector<double> &d) {
  long double s = 0;
  for (int64_t j = 0; j < p.rows(); ++j)
    for (int64_t k = 0; k < p.cols(); ++k)
      s += (w.empty() ? 1.0 : w[j]) * (d.empty() ? 1.0 : d[k]) * abs2(p.a(j, k));
  return double(1.0L / s);
}

template <class K>
class Solvers : public ::testing::Test {};
using Kinds = ::testing::Types<RealKind, ComplexKind>;
TYPED_TEST_SUITE(Solvers, Kinds);

TYPED_TEST(Solvers, ReachLeastSquaresSolutionWithWeightsAndDamping) {
  using K = TypeParam;
  struct Method {
    unsigned flags;
    int steps;
  };
  // CG needs kCols steps in exact arithmetic; the others converge linearly.
  // CGNE iterates on A D A^H W, which is singular here (rank kCols of
  // kRows): past step kCols it only amplifies rounding outside the range of
  // A, so it runs exactly kCols steps.
  const Method methods[] = {{SOLVER_LANDWEBER | SOLVER_LANDWEBER_NORMS, 1500},
                            {SOLVER_STEEPEST_DESCENT, 200},
                            {SOLVER_CGNR, 2 * kCols},
                            {SOLVER_CGNE, kCols}};
  const unsigned extras[] = {0, SOLVER_WEIGHTS, SOLVER_DAMPING, SOLVER_WEIGHTS | SOLVER_DAMPING};
  DensePlan<K> plan(kRows, kCols, 11);
  const Vec<K> f_true = random_vec<K>(kCols, 12), f0 = random_vec<K>(kCols, 13);
  // CGNE minimises the error, so it needs samples that A can fit exactly;
  // the others get inconsistent samples and must find the least-squares fit.
  Vec<K> y_inconsistent = plan.apply(f_true);
  const Vec<K> noise = random_vec<K>(kRows, 14);
  for (int64_t j = 0; j < kRows; ++j) y_inconsistent[j] += 0.3 * noise[j];
  const Vec<K> y_consistent = plan.apply(f_true);

  for (const Method &m : methods) {
    for (unsigned extra : extras) {
      const unsigned flags = m.flags | extra;
      SCOPED_TRACE(flag_name(flags));
      const bool cgne = flags & SOLVER_CGNE;
      const Vec<K> &y = cgne ? y_consistent : y_inconsistent;
      const std::vector<double> w =
          (flags & SOLVER_WEIGHTS) ? positive(kRows, 21) : std::vector<double>{};
      const std::vector<double> d =
          (flags & SOLVER_DAMPING) ? positive(kCols, 22) : std::vector<double>{};
      const Vec<K> ref = least_squares<K>(
          kRows, kCols, [&](int64_t j, int64_t k) { return plan.a(j, k); }, w, y);
      if (cgne) {
        ASSERT_LT(rel_err(ref, f_true), 1e-12);
      }

      Solve<K> run(plan.header(), flags, y, f0, w, d, landweber_alpha(plan, w, d));
      run.before_loop();
      auto [r, z] = residuals(plan, y, f0, w);
      const double r0 = weighted_norm2(r, w), z0 = weighted_norm2(z, d);
      EXPECT_NEAR(run.s.residual_norm2, r0, 1e-12 * r0);
      EXPECT_NEAR(run.s.normal_residual_norm2, z0, 1e-12 * z0);
      EXPECT_LT(rel_err(run.normal_residual(), z), 1e-12);
      if (flags & SOLVER_CGNR) {
        EXPECT_EQ(run.direction(), run.normal_residual());
      }
      if (cgne) {
        EXPECT_LT(rel_err(run.direction(), z), 1e-12);  // the first direction is z
        EXPECT_EQ(run.s.direction_norm2, run.s.normal_residual_norm2);
      }

      // What each method reduces: CGNE the error in the D^-1 norm (the
      // norm in which its damped form is plain CGNE), the others the
      // weighted residual.
      auto error_norm = [&](const Vec<K> &f) {
        long double s = 0;
        for (int64_t k = 0; k < kCols; ++k) s += abs2(f[k] - ref[k]) / (d.empty() ? 1.0 : d[k]);
        return double(s);
      };
      // Monotone up to rounding: once converged, the error only jitters.
      const double e0 = error_norm(f0), e_floor = 1e-16 * e0;
      double last_r = r0, last_e = e0;
      for (int it = 0; it < m.steps; ++it) {
        run.step();
        const Vec<K> f = run.solution();
        std::tie(r, z) = residuals(plan, y, f, w);
        const double rn = weighted_norm2(r, w), zn = weighted_norm2(z, d);
        ASSERT_NEAR(run.s.residual_norm2, rn, 1e-10 * r0) << "step " << it;
        if (!cgne) {
          ASSERT_NEAR(run.s.normal_residual_norm2, zn, 1e-10 * z0) << "step " << it;
          ASSERT_LE(rn, last_r * (1 + 1e-12)) << "step " << it;
        } else {
          ASSERT_NEAR(run.s.direction_norm2, weighted_norm2(run.direction(), d), 1e-10 * z0)
              << "step " << it;
          const double e = error_norm(f);
          ASSERT_LE(e, last_e * (1 + 1e-9) + e_floor) << "step " << it;
          last_e = e;
        }
        last_r = rn;
      }
      EXPECT_LT(rel_err(run.solution(), ref), 1e-9);
    }
  }
}

TYPED_TEST(Solvers, UnderdeterminedSystemGivesMinimumNormSolution) {
  using K = TypeParam;
  // From a zero start the conjugate-gradient iterates stay in the range of
  // A^H, so the fit they reach is the one of least norm.
  DensePlan<K> plan(6, 12, 31);
  const Vec<K> y = random_vec<K>(6, 32), zero(12);
  const Vec<K> ref = minimum_norm(plan, y);
  for (unsigned flags :
       {SOLVER_CGNR, SOLVER_CGNE, SOLVER_CGNR | SOLVER_WEIGHTS, SOLVER_CGNE | SOLVER_WEIGHTS}) {
    SCOPED_TRACE(flag_name(flags));
    Solve<K> run(plan.header(), flags, y, zero, positive(6, 33));
    run.before_loop();
    for (int it = 0; it < 12; ++it) run.step();
    EXPECT_LT(rel_err(run.solution(), ref), 1e-10);
    EXPECT_LT(run.s.residual_norm2, 1e-20);
  }
}

TYPED_TEST(Solvers, LandweberKeepsNormsOnlyWhenAsked) {
  using K = TypeParam;
  DensePlan<K> plan(kRows, kCols, 41);
  const Vec<K> y = random_vec<K>(kRows, 42), f0 = random_vec<K>(kCols, 43);
  const std::vector<double> w = positive(kRows, 44), d = positive(kCols, 45);
  const double alpha = landweber_alpha(plan, w, d);
  const unsigned base = SOLVER_LANDWEBER | SOLVER_WEIGHTS | SOLVER_DAMPING;
  Solve<K> quiet(plan.header(), base, y, f0, w, d, alpha);
  Solve<K> loud(plan.header(), base | SOLVER_LANDWEBER_NORMS, y, f0, w, d, alpha);
  const double sentinel = 12345.0;
  for (auto *s : {&quiet.s, &loud.s}) s->residual_norm2 = s->normal_residual_norm2 = sentinel;
  quiet.before_loop();
  loud.before_loop();
  for (int it = 0; it < 5; ++it) {
    quiet.step();
    loud.step();
    EXPECT_EQ(quiet.s.residual_norm2, sentinel);
    EXPECT_EQ(quiet.s.normal_residual_norm2, sentinel);
    EXPECT_EQ(quiet.s.alpha, alpha);  // only read
    // The norms never steer Landweber: both runs take the same steps.
    EXPECT_EQ(quiet.solution(), loud.solution());
    auto [r, z] = residuals(plan, y, loud.solution(), w);
    EXPECT_NEAR(loud.s.residual_norm2, weighted_norm2(r, w), 1e-12 * weighted_norm2(r, w));
    EXPECT_NEAR(loud.s.normal_residual_norm2, weighted_norm2(z, d), 1e-12 * weighted_norm2(z, d));
  }
}

TYPED_TEST(Solvers, UnitWeightsAndDampingChangeNothing) {
  using K = TypeParam;
  DensePlan<K> plan(kRows, kCols, 51);
  const Vec<K> y = random_vec<K>(kRows, 52), f0 = random_vec<K>(kCols, 53);
  for (unsigned method : {SOLVER_LANDWEBER | SOLVER_LANDWEBER_NORMS, SOLVER_STEEPEST_DESCENT,
                          SOLVER_CGNR, SOLVER_CGNE}) {
    SCOPED_TRACE(flag_name(method));
    Solve<K> plain(plan.header(), method, y, f0, {}, {}, 0.01);
    Solve<K> unit(plan.header(), method | SOLVER_WEIGHTS | SOLVER_DAMPING, y, f0, {}, {}, 0.01);
    plain.before_loop();
    unit.before_loop();
    for (int it = 0; it < 6; ++it) {
      plain.step();
      unit.step();
      EXPECT_LT(rel_err(unit.solution(), plain.solution()), 1e-14);
      EXPECT_NEAR(unit.s.residual_norm2, plain.s.residual_norm2, 1e-14 * plain.s.residual_norm2);
      EXPECT_NEAR(unit.s.alpha, plain.s.alpha, 1e-14 * std::abs(plain.s.alpha));
    }
  }
}

TYPED_TEST(Solvers, DefaultInitIsCgnr) {
  using K = TypeParam;
  DensePlan<K> plan(kRows, kCols, 61);
  const Vec<K> y = random_vec<K>(kRows, 62), f0 = random_vec<K>(kCols, 63);
  Solve<K> dflt(plan.header());
  dflt.load(y, f0, {}, {}, 0.0);
  Solve<K> cgnr(plan.header(), SOLVER_CGNR, y, f0);
  EXPECT_EQ(dflt.s.solver_flags, unsigned(SOLVER_CGNR));
  EXPECT_EQ(dflt.s.plan, plan.header());
  EXPECT_NE(dflt.s.normal_residual, dflt.s.direction);
  EXPECT_NE(dflt.s.direction_image, nullptr);
  EXPECT_EQ(dflt.s.weights, nullptr);
  EXPECT_EQ(dflt.s.damping, nullptr);
  dflt.before_loop();
  cgnr.before_loop();
  for (int it = 0; it < 4; ++it) {
    dflt.step();
    cgnr.step();
    EXPECT_EQ(dflt.solution(), cgnr.solution());
    EXPECT_EQ(dflt.s.residual_norm2, cgnr.s.residual_norm2);
    EXPECT_EQ(dflt.s.beta, cgnr.s.beta);
  }
}

TYPED_TEST(Solvers, ExactDataStaysExactWithoutNaN) {
  using K = TypeParam;
  // A zero residual makes the step lengths 0/0; they are taken as 0, so
  // zero data from a zero start stays zero and an exact start stays exact.
  DensePlan<K> plan(kRows, kCols, 71);
  const Vec<K> f0 = random_vec<K>(kCols, 72);
  // Samples made by the plan itself, so that y - A f0 vanishes exactly.
  write<K>(plan.header()->f_hat, f0);
  plan.header()->trafo_fn(plan.header());
  const Vec<K> y_exact = read<K>(plan.header()->f, kRows);
  const Vec<K> zero_y(kRows), zero_f(kCols);
  for (bool zero : {true, false}) {
    for (unsigned method : {SOLVER_LANDWEBER | SOLVER_LANDWEBER_NORMS, SOLVER_STEEPEST_DESCENT,
                            SOLVER_CGNR, SOLVER_CGNE}) {
      for (unsigned extra : {0u, SOLVER_WEIGHTS | SOLVER_DAMPING}) {
        const unsigned flags = method | extra;
        SCOPED_TRACE(flag_name(flags) + (zero ? " zero" : " exact"));
        const Vec<K> &start = zero ? zero_f : f0;
        Solve<K> run(plan.header(), flags, zero ? zero_y : y_exact, start, positive(kRows, 73),
                     positive(kCols, 74), 0.05);
        run.before_loop();
        for (int it = 0; it < 3; ++it) {
          run.step();
          EXPECT_EQ(run.solution(), start);
          EXPECT_EQ(run.s.residual_norm2, 0.0);
          EXPECT_EQ(run.s.normal_residual_norm2, 0.0);
          if (!(method & SOLVER_LANDWEBER)) {
            EXPECT_EQ(run.s.alpha, 0.0);
          }
          if (method & (SOLVER_CGNR | SOLVER_CGNE)) {
            EXPECT_EQ(run.s.beta, 0.0);
          }
        }
      }
    }
  }
}

}  // namespace
