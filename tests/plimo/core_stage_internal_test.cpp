// The sphere's core stage, whose FFT runs only on the rows holding
// coefficients and the columns the nodes' windows reach, against the core
// plan's own fast transform and adjoint (the full 2-d FFT) on the same
// plan: the same values to rounding, for nodes whose theta range is the
// sphere's, a narrow band, one that wraps round the end of the grid, one
// that reaches every column (the core's own call), and a plan with one
// grid (the core's own call too); and on whole teams of every size, with
// the nodes' grid holding NaN before each call.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "plim/core.hpp"
#include "plimo/core_stage.hpp"
#include "util/util.hpp"

namespace {

using cplx = std::complex<double>;

struct ThetaCase {
  std::string name;
  double lo, hi;  // theta uniform in [lo, hi)
  unsigned extra_core_flags;
};

void PrintTo(const ThetaCase &c, std::ostream *os) { *os << c.name; }

class CoreStage : public ::testing::TestWithParam<ThetaCase> {};

std::vector<cplx> values(const fftw_complex *v, std::int64_t n) {
  std::vector<cplx> out(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out[i] = {v[i][0], v[i][1]};
  return out;
}

double rel_error(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  double num = 0, den = 0;
  for (std::size_t i = 0; i < a.size(); ++i) num += std::norm(a[i] - b[i]), den += std::norm(b[i]);
  return std::sqrt(num / den);
}

// The core stage against the core plan's own calls on a plan of
// bandwidth N with M nodes in the theta range of c.
void expect_core_calls_values(const ThetaCase &c, int N, int M) {
  plimo_plan p{};
  plimo_init_guru(&p, N, M, PLIMO_DEFAULT_FLAGS,
                  (PLIMO_DEFAULT_CORE_FLAGS & ~c.extra_core_flags) | SORT_NODES, 6);
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int j = 0; j < M; ++j) {
    p.x[2 * j] = u(gen) - 0.5;
    p.x[2 * j + 1] = c.lo + (c.hi - c.lo) * u(gen);
  }
  plimo_precompute_x(&p);
  plim_plan &core = p.core_plan;
  // Any coefficients: the core stage computes the 2-d sum whatever they are.
  std::vector<cplx> f_hat(static_cast<std::size_t>(core.coefficient_count)), f(M);
  for (cplx &v : f_hat) v = {u(gen) - 0.5, u(gen) - 0.5};
  for (cplx &v : f) v = {u(gen) - 0.5, u(gen) - 0.5};
  const auto put = [](fftw_complex *to, const std::vector<cplx> &from) {
    for (std::size_t i = 0; i < from.size(); ++i)
      to[i][0] = from[i].real(), to[i][1] = from[i].imag();
  };

  // The nodes' grid as the set-up leaves it (NaN): the stage writes every
  // value of it the gather may load, the unreached columns as well (wide
  // gathers load whole registers past a window's ends, weighted by zero).
  for (std::int64_t i = 0; i < core.grid_point_count; ++i)
    core.g_buf[i][0] = core.g_buf[i][1] = std::nan("");
  put(core.f_hat, f_hat);
  plim::plimo::core_trafo(core);
  const auto fast = values(core.f, M);
  for (const cplx &v : fast) ASSERT_TRUE(std::isfinite(v.real()) && std::isfinite(v.imag()));
  put(core.f_hat, f_hat);
  plim::core::trafo_2d(core);
  EXPECT_LT(rel_error(fast, values(core.f, M)), 1e-14);

  put(core.f, f);
  plim::plimo::core_adjoint(core);
  const auto fast_hat = values(core.f_hat, core.coefficient_count);
  put(core.f, f);
  plim::core::adjoint_2d(core);
  EXPECT_LT(rel_error(fast_hat, values(core.f_hat, core.coefficient_count)), 1e-14);
  plimo_finalize(&p);
}

TEST_P(CoreStage, SameValuesAsTheCorePlansOwnCalls) {
  expect_core_calls_values(GetParam(), 24, 700);
}

// Whole teams of every size on the passes: the column buffers lie in the
// rows between the coefficients' rows, as many as fit (5 at N = 24, 15 at
// N = 64, where 16 threads are one too many).
TEST(CoreStageTeams, SameValuesOnEveryTeam) {
  const int saved = omp_get_max_threads();
  plim::set_teams_by_work(false);
  for (int N : {24, 64})
    for (int team = 1; team <= 17; ++team) {
      SCOPED_TRACE("N " + std::to_string(N) + ", team " + std::to_string(team));
      omp_set_num_threads(team);
      expect_core_calls_values(ThetaCase{"Sphere", 0.0, 0.5, 0u}, N, 300);
      expect_core_calls_values(ThetaCase{"WrapsRoundTheEnd", -0.2, 0.05, 0u}, N, 300);
    }
  plim::set_teams_by_work(true);
  omp_set_num_threads(saved);
}

INSTANTIATE_TEST_SUITE_P(
    ThetaRanges, CoreStage,
    ::testing::Values(ThetaCase{"Sphere", 0.0, 0.5, 0u}, ThetaCase{"Band", 0.1, 0.2, 0u},
                      ThetaCase{"WrapsRoundTheEnd", -0.2, 0.05, 0u},
                      ThetaCase{"EveryColumn", -0.5, 0.5, 0u},
                      ThetaCase{"OneGrid", 0.0, 0.5, unsigned{FFT_OUT_OF_PLACE}}),
    [](const auto &info) { return info.param.name; });

}  // namespace
