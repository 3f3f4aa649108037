// Internal interface of the cosine and sine transforms. One implementation
// serves both records; Kind<Plan> holds what differs between them:
//
//                         cosine (plimc_plan)      sine (plims_plan)
//   frequencies           0 .. N_t-1               1 .. N_t-1
//   data about 0 and 1/2  even                     odd
//   half period `top`     n_t - 1                  n_t + 1   (P_t = 2 top)
//   grid index l          position l / P_t         position (l + 1) / P_t
//   default n_t           2 next_pow2(N_t) - 2     2 next_pow2(N_t) - 1
//   FFT                   DCT-I (REDFT00)          DST-I (RODFT00)
//   D factor              1/2 for k_t != 0         1/2
//   D^T factor            1                        1/2
//
// FFTW's DCT-I weighs its inner inputs twice and its two end inputs once,
// its DST-I every input twice. The factors 1/2 of D, the adjoint's 1/2 on
// the cosine grid's inner points (scale_inner_points) and those of D^T
// undo that, so that the transform approximates the plain sum and the
// adjoint is its exact transpose. The exported functions of each family
// are thin wrappers in kernel/plimc and kernel/plims.
#pragma once

#include <fftw3.h>

#include <cstdint>

#include "plim.h"
#include "plim/plan_sizes.hpp"
#include "plim/window.hpp"
#include "util/util.hpp"

namespace plim::trig {

using std::int64_t;

template <class Plan>
struct Kind;

template <>
struct Kind<plimc_plan> {
  static constexpr bool kOdd = false;
  static constexpr int64_t kFirst = 0;
  static constexpr fftw_r2r_kind kFft = FFTW_REDFT00;
  // The DCT-I needs two points, the DST-I one.
  static constexpr int64_t kMinFftLength = 2;
  static int64_t top(int64_t n) { return n - 1; }
  static int64_t default_length(int64_t N) { return 2 * next_power_of_2(N) - 2; }
  static double trafo_scale(int64_t k) { return k != 0 ? 0.5 : 1.0; }
  static double adjoint_scale(int64_t) { return 1.0; }
};

template <>
struct Kind<plims_plan> {
  static constexpr bool kOdd = true;
  static constexpr int64_t kFirst = 1;
  static constexpr fftw_r2r_kind kFft = FFTW_RODFT00;
  static constexpr int64_t kMinFftLength = 1;
  static int64_t top(int64_t n) { return n + 1; }
  static int64_t default_length(int64_t N) { return 2 * next_power_of_2(N) - 1; }
  static double trafo_scale(int64_t) { return 0.5; }
  static double adjoint_scale(int64_t) { return 0.5; }
};

// The mirror of dimension t of a plan: the grid of n_t points as half a
// period of even or odd data.
template <class Plan>
inline window::Mirror mirror(const Plan &p, int64_t t) {
  return {Kind<Plan>::top(p.n[t]), Kind<Plan>::kOdd};
}

// Dimensions that own per-dimension arrays.
template <class Plan>
constexpr int64_t dims(const Plan &p) {
  return core::non_negative(p.d);
}

// The arrays every transform, adjoint and direct sum reads or writes are
// there: x (for nodes), f_hat, f and, with dimensions, N and n. A released
// record, or one whose set-up lost them to a failed allocation, fails this,
// and every such call returns without work.
template <class Plan>
inline bool arrays_present(const Plan &p) {
  if (!p.f || !p.f_hat || (p.node_count > 0 && !p.x)) return false;
  return p.d < 1 || (p.N && p.n);
}

// Coefficients of dimension t: N_t (cosine) or N_t - 1 (sine).
template <class Plan>
inline int64_t coefficients_in(const Plan &p, int64_t t) {
  return p.N[t] - Kind<Plan>::kFirst;
}

// Loops of less work than this (in window points, grid points or
// coefficients) run on the calling thread alone: a team would cost more
// than it saves. The results do not depend on the team.
constexpr int64_t kTeamWork = int64_t{1} << 15;
constexpr bool worth_a_team(int64_t work) { return work >= kTeamWork; }

// Window points of all nodes, M (2m+2)^d.
template <class Plan>
inline int64_t window_work(const Plan &p) {
  return core::count_product(core::non_negative(p.node_count), core::full_length(p.d, p.m));
}

// The texts of the check, each family its own.
struct CheckTexts {
  const char *f, *x, *f_hat, *x_range, *sigma, *cut_off, *even, *psi;
};

// Set-up, check and release (trig_setup.hpp, trig_check.hpp).
template <class Plan>
void init_default(Plan &p, int d, const int *N, int node_count);
template <class Plan>
void init_guru(Plan &p, int d, const int *N, int node_count, const int *n, int m, unsigned flags,
               unsigned fftw_flags);
template <class Plan>
const char *check(const Plan &p);
template <class Plan>
void finalize(Plan &p);

// Window tables (trig_precompute.hpp).
template <class Plan>
void precompute_one_psi(Plan &p);
template <class Plan>
void precompute_lin_psi(Plan &p);
template <class Plan>
void precompute_fg_psi(Plan &p);
template <class Plan>
void precompute_psi(Plan &p);
template <class Plan>
void precompute_full_psi(Plan &p);

// Fast transform and adjoint (trig_fast.hpp), the direct sums
// (trig_direct.hpp).
template <class Plan>
void trafo(Plan &p);
template <class Plan>
void adjoint(Plan &p);
template <class Plan>
void trafo_direct(Plan &p);
template <class Plan>
void adjoint_direct(Plan &p);

}  // namespace plim::trig
