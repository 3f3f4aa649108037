// The fast cosine and sine transforms and their adjoints:
//   transform  D, real-to-real FFT, B     (deconvolve, gather)
//   adjoint    B^T, the same FFT, D^T     (spread, deconvolve)
// on a real grid over [0, 1/2]. The window strategy and the dimension
// instance are chosen once per call, outside the node loops.
//
// Threads: D and D^T split the first coefficient index, the gather the
// nodes, the spreading the grid rows of the first dimension (each thread
// walks every node and adds the rows of its windows that lie in its own
// block). Every sample is summed from zero by one thread, and every grid
// value receives its additions in node order, so the results do not depend
// on the thread count.
#pragma once

#include <fftw3.h>
#include <omp.h>

#include <algorithm>
#include <climits>
#include <cstdint>

#include "plim/blockwise.hpp"
#include "plim/core.hpp"
#include "plim/dispatch.hpp"
#include "plim/kernel_choice.hpp"
#include "plim/node_loop.hpp"
#include "plim/small_buffer.hpp"
#include "plimc/trig_check.hpp"
#include "plimc/trig_window.hpp"

namespace plim::trig {

using fast::GatherBatch;
using fast::GatherRow;

// The fast path runs where the check finds no size fault, m >= 0, the
// grid holds every coefficient (n_t >= N_t, which sigma_t > 1 implies for
// set-up's sizes), and the FFT plan and its grids exist. Elsewhere the
// transforms compute the direct sums.
template <class Plan>
bool fast_path_ok(const Plan &p) {
  if (p.d < 1 || !p.N || !p.n || !p.sigma || !p.b || p.m < 0) return false;
  for (int64_t t = 0; t < p.d; ++t) {
    if (size_fault(p, t) != SizeFault::kNone || !(p.sigma[t] > 1.0)) return false;
    if (p.n[t] < coefficients_in(p, t) || p.n[t] < Kind<Plan>::kMinFftLength) return false;
    if (p.n[t] > INT_MAX) return false;
  }
  return p.r2r_plan && p.g_hat_buf && p.g_buf;
}

// The window strategy of B and B^T: a table where the flags name one and
// it exists, otherwise the window evaluated per point (as for FG_PSI and
// PRE_FG_PSI, whose two-factor form is exact for a Gaussian window only).
template <class Plan>
std::uint32_t strategy(const Plan &p) {
  const std::uint32_t s = core::window_strategy(p.flags);
  if (s == PRE_FULL_PSI) return p.psi && p.psi_grid_index ? s : 0;
  if (s == PRE_PSI || s == PRE_LIN_PSI) return p.psi ? s : 0;
  return 0;
}

// fn(source) with the window source of strategy s.
template <class Plan, class Fn>
void with_source(const Plan &p, const Geometry<Plan> &geo, std::uint32_t s, Fn &&fn) {
  if (s == PRE_PSI)
    fn(TableSource{p.psi, p.d, geo.width});
  else if (s == PRE_LIN_PSI)
    fn(LinSource{p.psi, geo.P, p.m, p.K, p.K / (p.m + 2)});
  else
    fn(EvalSource{geo.P, p.b, p.m});
}

// fn(integral_constant<int, D>): D = d for d = 1, 2, 3, else 0 (general).
template <class Fn>
void with_dimension(int64_t d, Fn &&fn) {
  fast::with_constant<1, 3>(d, static_cast<Fn &&>(fn));
}

inline void clear(double *a, int64_t count) {
#pragma omp parallel for schedule(static) if (worth_a_team(count))
  for (int64_t i = 0; i < count; ++i) a[i] = 0.0;
}

// ------------------------------------------------------------ deconvolution

// D (f_hat into g_hat) or D^T (g_hat into f_hat): coefficient k (counter
// k_t per dimension, frequency k_t + first) sits at grid index k_t of every
// dimension, weighted by prod_t c_t(k_t) / PHI_HUT_t(k_t + first), with
// the scale factors c_t of the kind. The products and the grid index run
// from the first dimension whose counter changed.
template <bool Adjoint, class Plan>
void deconvolve(Plan &p, const Geometry<Plan> &geo) {
  using K = Kind<Plan>;
  const int64_t d = p.d, count = p.coefficient_count, c0 = coefficients_in(p, 0);
  if (count <= 0 || c0 <= 0) return;
  const int64_t rest = count / c0;
  const bool pre = (p.flags & PRE_PHI_HUT) && p.phi_hut_inv;
  const double md = static_cast<double>(p.m);
  const auto weight = [&](int64_t t, int64_t k) {
    const double w =
        pre ? p.phi_hut_inv[t][k] : 1.0 / window::phi_hut(k + K::kFirst, geo.P[t], md, p.b[t]);
    return w * (Adjoint ? K::adjoint_scale(k) : K::trafo_scale(k));
  };
  double *f_hat = p.f_hat, *g_hat = p.g_hat;
  const int64_t *n = p.n;
#pragma omp parallel if (worth_a_team(count))
  {
    core::SmallBuffer<int64_t, kStackDims> k(d);
    core::SmallBuffer<double, kStackDims + 1> w(d + 1);
    core::SmallBuffer<int64_t, kStackDims + 1> at(d + 1);
#pragma omp for schedule(static)
    for (int64_t k0 = 0; k0 < c0; ++k0) {
      k[0] = k0;
      w[1] = weight(0, k0);
      at[1] = k0;
      for (int64_t t = 1; t < d; ++t) {
        k[t] = 0;
        w[t + 1] = w[t] * weight(t, 0);
        at[t + 1] = at[t] * n[t];
      }
      for (int64_t q = 0, pos = k0 * rest; q < rest; ++q, ++pos) {
        if constexpr (Adjoint)
          f_hat[pos] = g_hat[at[d]] * w[d];
        else
          g_hat[at[d]] = f_hat[pos] * w[d];
        if (q + 1 == rest) break;
        int64_t t = d - 1;
        while (k[t] + 1 >= coefficients_in(p, t)) k[t--] = 0;
        ++k[t];
        for (; t < d; ++t) {
          w[t + 1] = w[t] * weight(t, k[t]);
          at[t + 1] = at[t] * n[t] + k[t];
        }
      }
    }
  }
}

// ------------------------------------------------------------------- gather

// B for every node: the folded window's rows (grid offset of their first
// point, product of the outer window values) go to the core's one-lane row
// kernel, four nodes at a time where their rows fit the fixed buffers
// (one to three dimensions, m <= 8), so that four chains of additions are
// in flight; otherwise one row at a time.
template <int D, class Plan, class Source>
void gather(Plan &p, const Geometry<Plan> &geo, const Source &src) {
  constexpr int G = 4;
  constexpr int64_t kW = fast::kMaxFixedWidth, kRows = fast::fixed_rows_of(D > 0 ? D : 1);
  const int64_t M = p.node_count, d = geo.d, last = d - 1, cols = geo.cols(last);
  const bool batched = D > 0 && geo.width <= kW;
  const bool scaled = d > 1;
  const fast::GatherKernelOf<G, 1> batch_kernel =
      scaled ? fast::gather_kernel<G, false, true, 1>(p.m)
             : fast::gather_kernel<G, false, false, 1>(p.m);
  const fast::GatherKernelOf<1, 1> kernel = scaled ? fast::gather_kernel<1, false, true, 1>(p.m)
                                                   : fast::gather_kernel<1, false, false, 1>(p.m);
  const double *g = p.g;
  double *f = p.f;
  const int64_t rows_lo = 0, rows_hi = geo.n[0] - 1;
#pragma omp parallel if (worth_a_team(window_work(p)))
  {
    NodeScratch<D> s(geo);
    struct Slot {
      int64_t node;
      double last[kW];
      GatherRow rows[kRows];
    };
    Slot slot[G];
    int filled = 0;
    int64_t nrows = 0;
#pragma omp for schedule(static) nowait
    for (int64_t j = 0; j < M; ++j) {
      place(s, geo, src, j);
      const int64_t shift = s.nw.start[last];
      const double *w_last = s.nw.w[last];
      if (!batched) {
        double sum = 0.0;
        fast::for_each_row(s.nw, rows_lo, rows_hi, [&](int64_t base, double P) {
          const GatherRow row{base + shift, P};
          const GatherBatch<1> one{{&row}, {w_last}, {nullptr}};
          kernel(g, 1, cols, one, &sum);
        });
        f[j] = sum;
        continue;
      }
      Slot &sl = slot[filled];
      sl.node = j;
      nrows = 0;
      fast::for_each_row(s.nw, rows_lo, rows_hi, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
        sl.rows[nrows++] = {base + shift, P};
      });
      std::copy(w_last, w_last + cols, sl.last);
      if (++filled < G) continue;
      filled = 0;
      GatherBatch<G> batch;
      for (int b = 0; b < G; ++b) {
        batch.rows[b] = slot[b].rows;
        batch.doubled[b] = slot[b].last;
        batch.col[b] = nullptr;
      }
      double sum[G] = {};
      batch_kernel(g, nrows, cols, batch, sum);
      for (int b = 0; b < G; ++b) f[slot[b].node] = sum[b];
    }
    // The thread's last nodes, fewer than a batch, one by one.
    for (int b = 0; b < filled; ++b) {
      const GatherBatch<1> one{{slot[b].rows}, {slot[b].last}, {nullptr}};
      double sum = 0.0;
      kernel(g, nrows, cols, one, &sum);
      f[slot[b].node] = sum;
    }
  }
}

// B from the full table: (2m+2)^d weights and grid indices per node.
template <class Plan>
void gather_full_table(Plan &p) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m);
  const double *g = p.g, *psi = p.psi;
  const int64_t *index = p.psi_grid_index;
  double *f = p.f;
#pragma omp parallel for schedule(static) if (worth_a_team(window_work(p)))
  for (int64_t j = 0; j < M; ++j) {
    const double *v = psi + j * L;
    const int64_t *q = index + j * L;
    double sum = 0.0;
    for (int64_t e = 0; e < L; ++e) sum += v[e] * g[q[e]];
    f[j] = sum;
  }
}

// ---------------------------------------------------------------- spreading

// The calling thread's rows of the first dimension in the enclosing
// parallel region (first_row -1: none).
inline fast::Block thread_rows(int64_t n0, int64_t m) {
  return fast::block_partition(n0, 1, m, omp_get_num_threads(), omp_get_thread_num());
}

// B^T for every node: each thread adds the rows of every window that lie
// in its block, node by node, with plain additions.
template <int D, class Plan, class Source>
void spread(Plan &p, const Geometry<Plan> &geo, const Source &src) {
  constexpr int64_t kRows = fast::fixed_rows_of(D > 0 ? D : 1);
  const int64_t M = p.node_count, d = geo.d, last = d - 1, cols = geo.cols(last);
  const int64_t W = geo.width, reach = geo.cols(0);
  const bool buffered = D > 0 && W <= fast::kMaxFixedWidth;
  const fast::SpreadKernelOf<1> kernel =
      d > 1 ? fast::spread_kernel<false, true, 1>(p.m) : fast::spread_kernel<false, false, 1>(p.m);
  double *g = p.g;
  const double *f = p.f;
#pragma omp parallel if (worth_a_team(window_work(p)))
  {
    const fast::Block bl = thread_rows(geo.n[0], p.m);
    if (bl.first_row >= 0) {
      const int64_t lo = bl.first_row, hi = bl.last_row;
      NodeScratch<D> s(geo);
      GatherRow rows[kRows];
      for (int64_t j = 0; j < M; ++j) {
        // Rows start .. start+reach-1 of the first dimension (all of them
        // on a grid narrower than the window).
        const int64_t start = window::fold_start(geo.mirrors[0], geo.first_position(j, 0), W);
        if (start > hi || start + reach - 1 < lo) continue;
        place(s, geo, src, j);
        const bool one = d == 1;
        const fast::LastDim ld{s.nw.start[last],           cols,        cols, one ? lo : 0,
                               one ? hi : geo.n[last] - 1, s.nw.w[last]};
        if (buffered) {
          int64_t count = 0;
          fast::for_each_row(s.nw, lo, hi, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
            rows[count++] = {base, P};
          });
          kernel(g, rows, count, ld, f[j]);
        } else {
          fast::for_each_row(s.nw, lo, hi, [&](int64_t base, double P) {
            const GatherRow row{base, P};
            kernel(g, &row, 1, ld, f[j]);
          });
        }
      }
    }
  }
}

// B^T from the full table. A node's entries form 2m+2 runs of (2m+2)^(d-1)
// entries, each inside one row of the first dimension: one index test per
// run decides whether the run is this thread's.
template <class Plan>
void spread_full_table(Plan &p) {
  const int64_t M = p.node_count, L = core::full_length(p.d, p.m), W = 2 * p.m + 2;
  const int64_t B = L / W;
  int64_t rest = 1;
  for (int64_t t = 1; t < p.d; ++t) rest *= p.n[t];
  double *g = p.g;
  const double *f = p.f, *psi = p.psi;
  const int64_t *index = p.psi_grid_index;
#pragma omp parallel if (worth_a_team(window_work(p)))
  {
    const fast::Block bl = thread_rows(p.n[0], p.m);
    if (bl.first_row >= 0) {
      const int64_t lo = rest * bl.first_row, hi = rest * (bl.last_row + 1);
      for (int64_t j = 0; j < M; ++j) {
        for (int64_t k = 0; k < W; ++k) {
          const double *v = psi + j * L + k * B;
          const int64_t *q = index + j * L + k * B;
          if (q[0] < lo || q[0] >= hi) continue;
          for (int64_t e = 0; e < B; ++e) g[q[e]] += v[e] * f[j];
        }
      }
    }
  }
}

// The cosine adjoint weighs the grid's inner points by 1/2 per dimension
// (the DCT-I counts them twice); its two end points keep weight 1. The
// factor is a power of two, so scaling the sums equals scaling each term.
template <class Plan>
void scale_inner_points(Plan &p) {
  const int64_t d = p.d, nl = p.n[d - 1];
  const int64_t rows = p.grid_point_count / nl;
  const int64_t *n = p.n;
  double *g = p.g;
#pragma omp parallel for schedule(static) if (worth_a_team(p.grid_point_count))
  for (int64_t r = 0; r < rows; ++r) {
    double h = 1.0;
    int64_t e = r;
    for (int64_t t = d - 2; t >= 0; --t) {
      const int64_t i = e % n[t];
      e /= n[t];
      if (i != 0 && i != n[t] - 1) h *= 0.5;
    }
    double *row = g + r * nl;
    const double inner = 0.5 * h;
    row[0] *= h;
    for (int64_t i = 1; i < nl - 1; ++i) row[i] *= inner;
    if (nl > 1) row[nl - 1] *= h;
  }
}

// ------------------------------------------------------ transform, adjoint

template <class Plan>
void trafo(Plan &p) {
  if (!p.x || !p.f || !p.f_hat) return;
  if (!fast_path_ok(p)) return trafo_direct(p);
  const Geometry<Plan> geo(p);
  p.g_hat = p.g_hat_buf;
  p.g = p.g_buf;
  clear(p.g_hat, p.grid_point_count);
  deconvolve<false>(p, geo);
  fftw_execute(p.r2r_plan);
  const std::uint32_t s = strategy(p);
  if (s == PRE_FULL_PSI) return gather_full_table(p);
  with_dimension(p.d, [&](auto D) {
    with_source(p, geo, s, [&](const auto &src) { gather<decltype(D)::value>(p, geo, src); });
  });
}

template <class Plan>
void adjoint(Plan &p) {
  if (!p.x || !p.f || !p.f_hat) return;
  if (!fast_path_ok(p)) return adjoint_direct(p);
  const Geometry<Plan> geo(p);
  p.g = p.g_hat_buf;
  p.g_hat = p.g_buf;
  clear(p.g, p.grid_point_count);
  const std::uint32_t s = strategy(p);
  if (s == PRE_FULL_PSI) {
    spread_full_table(p);
  } else {
    with_dimension(p.d, [&](auto D) {
      with_source(p, geo, s, [&](const auto &src) { spread<decltype(D)::value>(p, geo, src); });
    });
  }
  if constexpr (!Kind<Plan>::kOdd) scale_inner_points(p);
  fftw_execute(p.r2r_plan);
  deconvolve<true>(p, geo);
}

}  // namespace plim::trig
