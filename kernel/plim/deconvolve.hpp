// Deconvolution D of the fast transform and its transpose D^T: every
// frequency k of the index set moves between the coefficient array (k_t at
// k_t + N_t/2) and the oversampled grid (k_t at k_t, or at n_t + k_t when
// negative), multiplied by the inverse Fourier coefficients of the window,
// per dimension either from the table phi_hut_inv (PRE_PHI_HUT) or by
// PHI_HUT evaluated now. Grid points that no frequency reaches are left
// alone (the transform has cleared them).
//
// The dimension paths walk each dimension as two halves, the negative and
// the non-negative frequencies, so that no index needs a branch or a
// remainder: halves in one dimension, quadrants in two, octants in three.
// The order of the factor products is part of the result:
//   d = 1   v c_0, or v / PHI_HUT_0
//   d = 2   v (c_0 c_1)
//   d = 3   (v (c_0 c_1)) c_2 from the table, v (c_2 (c_0 c_1)) evaluated
//   general v c, c = ((1 c_0) c_1) ... from the table, ((1 / PHI_HUT_0) / ...)
// with c_t = 1 / PHI_HUT_t where evaluated.
#pragma once

#include <omp.h>

#include <cstdint>

#include "plim.h"
#include "plim/teams.hpp"
#include "plim/window.hpp"

namespace plim::fast {

using std::int64_t;

namespace detail {

// The two members of one half-index i in one dimension.
struct HalfMember {
  int64_t coefficient, grid;
  double factor;
};

template <int D, bool Pre>
struct Deconvolution {
  const plim_plan &p;
  fftw_complex *f_hat, *g_hat;

  // The value used for frequency k in dimension t: the table entry, or
  // PHI_HUT itself in one dimension (which divides by it), or 1 / PHI_HUT.
  double factor(int t, int64_t k) const {
    if constexpr (Pre) {
      return p.phi_hut_inv[t][k + p.N[t] / 2];
    } else {
      const double h = window::phi_hut(k, p.n[t], static_cast<double>(p.m), p.b[t]);
      return D == 1 ? h : 1.0 / h;
    }
  }

  static double scale(double v, double part, double last) {
    if constexpr (D == 1) {
      return Pre ? v * last : v / last;
    } else if constexpr (D == 2) {
      return v * (part * last);
    } else {
      return Pre ? (v * part) * last : v * (last * part);
    }
  }

  template <bool Adjoint>
  void assign(int64_t ci, int64_t gi, double part, double last) const {
    if constexpr (Adjoint) {
      f_hat[ci][0] = scale(g_hat[gi][0], part, last);
      f_hat[ci][1] = scale(g_hat[gi][1], part, last);
    } else {
      g_hat[gi][0] = scale(f_hat[ci][0], part, last);
      g_hat[gi][1] = scale(f_hat[ci][1], part, last);
    }
  }

  void set_members(HalfMember (&mem)[2], int t, int64_t i) const {
    const int64_t h = p.N[t] / 2;
    mem[0] = {i, p.n[t] - h + i, factor(t, i - h)};  // frequency i - N_t/2
    mem[1] = {h + i, i, factor(t, i)};               // frequency i
  }

  // Loops of dimensions T .. D-1 inside the given outer half-indices, then
  // all 2^D sign combinations of the innermost point.
  template <bool Adjoint, int T>
  void level(HalfMember (&mem)[D][2]) const {
    if constexpr (T < D) {
      const int64_t halves = p.N[T] / 2;
      for (int64_t i = 0; i < halves; ++i) {
        set_members(mem[T], T, i);
        level<Adjoint, T + 1>(mem);
      }
    } else {
      for (int s = 0; s < (1 << D); ++s) {
        int64_t ci = 0, gi = 0;
        double part = 1.0;
        for (int t = 0; t < D; ++t) {
          const HalfMember &a = mem[t][(s >> (D - 1 - t)) & 1];
          ci = ci * p.N[t] + a.coefficient;
          gi = gi * p.n[t] + a.grid;
          if (t + 1 < D) part = t == 0 ? a.factor : part * a.factor;
        }
        assign<Adjoint>(ci, gi, part, mem[D - 1][s & 1].factor);
      }
    }
  }

  // The half-indices of the first dimension in static shares; each thread
  // first calls also(t, T) (one region for the deconvolution and the work
  // the caller joins to it), on a team sized for `elements` in all.
  template <bool Adjoint, class Also>
  void run(int64_t elements, Also &&also) const {
    const int64_t halves = p.N[0] / 2;
#pragma omp parallel num_threads(team_for(elements, core::kElementsPerThread))
    {
      also(static_cast<int64_t>(omp_get_thread_num()), static_cast<int64_t>(omp_get_num_threads()));
#pragma omp for schedule(static) nowait
      for (int64_t i = 0; i < halves; ++i) {
        HalfMember mem[D][2];
        set_members(mem[0], 0, i);
        level<Adjoint, 1>(mem);
      }
    }
  }
};

// General dimension: coefficient position r read as a mixed-radix number
// (last dimension least significant); digit r_t stands for frequency
// k_t = r_t - N_t/2, so every frequency of the index set appears once.
template <bool Pre, bool Adjoint>
void deconvolve_general(const plim_plan &p) {
  const int64_t d = p.d, count = p.coefficient_count;
  fftw_complex *f_hat = p.f_hat, *g_hat = p.g_hat;
#pragma omp parallel for schedule(static) num_threads(team_for(count, core::kElementsPerThread))
  for (int64_t r = 0; r < count; ++r) {
    int64_t gi = 0;
    double c = 1.0;
    int64_t above = count;  // N_t ... N_{d-1}
    for (int64_t t = 0; t < d; ++t) {
      const int64_t Nt = p.N[t], nt = p.n[t];
      above /= Nt;
      const int64_t k = (r / above) % Nt - Nt / 2;
      gi = gi * nt + (k >= 0 ? k : nt + k);
      if constexpr (Pre)
        c *= p.phi_hut_inv[t][k + Nt / 2];
      else
        c /= window::phi_hut(k, nt, static_cast<double>(p.m), p.b[t]);
    }
    if constexpr (Adjoint) {
      f_hat[r][0] = g_hat[gi][0] * c;
      f_hat[r][1] = g_hat[gi][1] * c;
    } else {
      g_hat[gi][0] = f_hat[r][0] * c;
      g_hat[gi][1] = f_hat[r][1] * c;
    }
  }
}

}  // namespace detail

// D (Adjoint = false: f_hat into g_hat) or D^T (Adjoint = true: g_hat into
// f_hat) of the plan; D = 0 is the general dimension. In the dimension
// paths each thread of the region first runs also(t, T), with `elements`
// the size of the region's work in all (the transform clears the grid
// points no frequency reaches there: one region, not two).
template <int D, bool Adjoint, class Also>
void deconvolve(const plim_plan &p, int64_t elements, Also &&also) {
  const bool pre = (p.flags & PRE_PHI_HUT) != 0;
  if constexpr (D == 0) {
    if (pre)
      detail::deconvolve_general<true, Adjoint>(p);
    else
      detail::deconvolve_general<false, Adjoint>(p);
  } else {
    if (pre)
      detail::Deconvolution<D, true>{p, p.f_hat, p.g_hat}.template run<Adjoint>(elements, also);
    else
      detail::Deconvolution<D, false>{p, p.f_hat, p.g_hat}.template run<Adjoint>(elements, also);
  }
}

template <int D, bool Adjoint>
void deconvolve(const plim_plan &p) {
  deconvolve<D, Adjoint>(p, p.coefficient_count, [](int64_t, int64_t) {});
}

}  // namespace plim::fast
