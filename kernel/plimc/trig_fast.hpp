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
#include <limits>

#include "plim/blockwise.hpp"
#include "plim/core.hpp"
#include "plim/dispatch.hpp"
#include "plim/node_loop.hpp"
#include "plim/row_kernels.hpp"
#include "plim/small_buffer.hpp"
#include "plimc/trig_check.hpp"
#include "plimc/trig_window.hpp"

namespace plim::trig {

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

// ------------------------------------------------------------ row kernels

// A real row of W = 2m+2 grid points is m+1 pairs of neighbouring points:
// the core's two-lane row kernels run it as a complex row of m+1 points,
// the pair (g_l, g_{l+1}) in the place of (re, im) and the window values
// w_l, w_{l+1} in the place of a doubled value. The gather's two lanes then
// hold the sums over the even and the odd points of the node's window,
// added at the end; the spreading adds each point once, as a one-lane loop
// would. fn(integral_constant<int, m+1>) for m = 2 .. 8, else fn of 0 (the
// width at run time).
template <class Fn>
inline auto with_pair_width(int64_t m, Fn &&fn) {
  return fast::with_constant<2, 8>(m, [&](auto M) {
    constexpr int kM = decltype(M)::value;
    return fn(std::integral_constant<int, (kM > 0 ? kM + 1 : 0)>{});
  });
}

template <bool Scaled>
inline fast::GatherKernel pair_gather_kernel(int64_t m) {
  return with_pair_width(m, [](auto H) -> fast::GatherKernel {
    return &fast::gather_rows<decltype(H)::value, Scaled>;
  });
}

template <bool Scaled>
inline fast::SpreadKernel pair_spread_kernel(int64_t m) {
  return with_pair_width(m, [](auto H) -> fast::SpreadKernel {
    return &fast::spread_rows<decltype(H)::value, Scaled>;
  });
}

// Window widths whose rows fit a node's fixed buffer (m <= 8), and the
// rows of such a window in D dimensions, 18^(D-1).
constexpr int64_t kMaxFixedWidth = 18;
constexpr int64_t fixed_rows_of(int D) {
  int64_t r = 1;
  for (int t = 1; t < D; ++t) r *= kMaxFixedWidth;
  return r;
}

// A row on a grid narrower than the window (cols < W points), one point
// at a time.
inline double row_sum(const double *g, const double *w, int64_t cols) {
  double s = 0.0;
  for (int64_t l = 0; l < cols; ++l) s += w[l] * g[l];
  return s;
}
inline void row_add(double *g, const double *w, int64_t cols, double v) {
  for (int64_t l = 0; l < cols; ++l) g[l] += w[l] * v;
}

// Nodes are visited in their own order, so they reach the grid at random,
// and each thread of the spreading takes only the nodes of its own rows,
// whose samples and table rows then lie scattered too. The loops fetch
// what a node ahead will use, where its window reaches the rows lo .. hi
// of the first dimension: its table rows (which the stream of several
// arrays per thread leaves the processor's own prefetch behind on, also in
// node order), in one and two dimensions every line of each row of its
// grid window (three would take 324 rows per node), and for the spreading,
// with the intent to write, its sample.
template <bool Write, class Plan, class Source>
PLIM_INLINE void prefetch_node(const double *g, const double *f, const Geometry<Plan> &geo,
                               const Source &src, int64_t j, int64_t lo, int64_t hi) {
  const auto fetch = [](const double *a) PLIM_INLINE_LAMBDA {
    if constexpr (Write)
      fast::prefetch_write(a);
    else
      __builtin_prefetch(a);
  };
  const int64_t W = geo.width;
  const auto row = [&](const double *at, int64_t count) PLIM_INLINE_LAMBDA {
    for (int64_t l = 0; l < count; l += 8) fetch(at + l);
    fetch(at + count - 1);
  };
  const int64_t s0 = window::fold_start(geo.mirrors[0], geo.first_position(j, 0), W);
  const int64_t a = std::max(s0, lo), b = std::min(s0 + geo.cols(0) - 1, hi);
  if (a > b) return;
  if constexpr (Write) __builtin_prefetch(f + j);
  src.prefetch(j);
  if (geo.d == 1) return row(g + a, b - a + 1);
  if (geo.d > 2) return;
  const int64_t s1 = window::fold_start(geo.mirrors[1], geo.first_position(j, 1), W);
  for (int64_t r = a; r <= b; ++r) row(g + r * geo.n[1] + s1, geo.cols(1));
}

// ------------------------------------------------------------------- gather

// B for every node: the folded window's rows (grid index of their first
// point, product of the outer window values) go to the pair kernel, all
// rows of a node in one call where they fit the fixed buffer (one to three
// dimensions, m <= 8), otherwise one row at a time.
template <int D, class Plan, class Source>
void gather(Plan &p, const Geometry<Plan> &geo, const Source &src) {
  constexpr int64_t kRows = fixed_rows_of(D > 0 ? D : 1);
  const int64_t M = p.node_count, d = geo.d, last = d - 1, W = geo.width;
  const int64_t cols = geo.cols(last), pairs = W / 2;
  // A grid narrower than the window in the last dimension has no full rows.
  const bool full_rows = cols == W;
  const bool buffered = full_rows && D > 0 && W <= kMaxFixedWidth;
  const fast::GatherKernel kernel =
      d > 1 ? pair_gather_kernel<true>(p.m) : pair_gather_kernel<false>(p.m);
  const double *g = p.g;
  double *f = p.f;
  const int64_t rows_lo = 0, rows_hi = geo.n[0] - 1;
#pragma omp parallel if (worth_a_team(window_work(p)))
  {
    NodeScratch<D> s(geo);
    GatherRow rows[kRows];
    // Pair l of a row lies 2 l doubles from its first point.
    core::SmallBuffer<int64_t, kMaxFixedWidth / 2> col(pairs);
    for (int64_t l = 0; l < pairs; ++l) col[l] = 2 * l;
#pragma omp for schedule(static)
    for (int64_t j = 0; j < M; ++j) {
      fast::for_prefetch_group(j, M, [&](int64_t k) PLIM_INLINE_LAMBDA {
        prefetch_node<false>(g, f, geo, src, k, rows_lo, rows_hi);
      });
      place(s, geo, src, j);
      const int64_t shift = s.nw.start[last];
      const double *w_last = s.nw.w[last];
      const fast::GatherLast last_dim{w_last, col.data()};
      fast::Pair sum{0.0, 0.0};
      if (buffered) {
        int64_t nrows = 0;
        fast::for_each_row(s.nw, rows_lo, rows_hi, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
          rows[nrows++] = {base + shift, P};
        });
        kernel(g, rows, nrows, pairs, last_dim, &sum);
        f[j] = sum[0] + sum[1];
        continue;
      }
      double narrow = 0.0;
      fast::for_each_row(s.nw, rows_lo, rows_hi, [&](int64_t base, double P) {
        if (!full_rows) {
          narrow += P * row_sum(g + base + shift, w_last, cols);
          return;
        }
        const GatherRow row{base + shift, P};
        kernel(g, &row, 1, pairs, last_dim, &sum);
      });
      f[j] = full_rows ? sum[0] + sum[1] : narrow;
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

// The nodes whose windows reach the calling thread's rows, in ascending
// order: visit(j) for each, ahead(j) told of each kAheadNodes visits
// before its turn (so that its data can be fetched then). Whether a node
// reaches the rows is asked once per node, reaches(k).
constexpr int64_t kAheadNodes = 32;

template <class Reaches, class Visit, class Ahead>
PLIM_INLINE void for_each_node_of_rows(int64_t M, Reaches &&reaches, Visit &&visit, Ahead &&ahead) {
  int64_t ring[kAheadNodes];
  int64_t head = 0, tail = 0, k = 0;
  const auto refill = [&]() PLIM_INLINE_LAMBDA {
    for (; tail - head < kAheadNodes && k < M; ++k) {
      if (!reaches(k)) continue;
      ahead(k);
      ring[tail++ % kAheadNodes] = k;
    }
  };
  refill();
  while (head < tail) {
    const int64_t j = ring[head++ % kAheadNodes];
    refill();
    visit(j);
  }
}

// B^T for every node: each thread adds the rows of every window that lie
// in its block, node by node, with plain additions.
template <int D, class Plan, class Source>
void spread(Plan &p, const Geometry<Plan> &geo, const Source &src) {
  constexpr int64_t kRows = fixed_rows_of(D > 0 ? D : 1);
  const int64_t M = p.node_count, d = geo.d, last = d - 1, W = geo.width;
  const int64_t cols = geo.cols(last), pairs = W / 2, reach = geo.cols(0);
  const bool full_rows = cols == W;
  const bool buffered = D > 0 && W <= kMaxFixedWidth;
  const fast::SpreadKernel kernel =
      d > 1 ? pair_spread_kernel<true>(p.m) : pair_spread_kernel<false>(p.m);
  double *g = p.g;
  const double *f = p.f;
#pragma omp parallel if (worth_a_team(window_work(p)))
  {
    const fast::Block bl = thread_rows(geo.n[0], p.m);
    if (bl.first_row >= 0) {
      const int64_t lo = bl.first_row, hi = bl.last_row;
      NodeScratch<D> s(geo);
      GatherRow rows[kRows];
      // A window covers rows start .. start+reach-1 of the first dimension
      // (all of them on a grid narrower than the window).
      const auto reaches = [&](int64_t k) PLIM_INLINE_LAMBDA {
        const int64_t start = window::fold_start(geo.mirrors[0], geo.first_position(k, 0), W);
        return start <= hi && start + reach - 1 >= lo;
      };
      const auto ahead = [&](int64_t k)
                             PLIM_INLINE_LAMBDA { prefetch_node<true>(g, f, geo, src, k, lo, hi); };
      for_each_node_of_rows(
          M, reaches,
          [&](int64_t j) PLIM_INLINE_LAMBDA {
            place(s, geo, src, j);
            const int64_t shift = s.nw.start[last];
            const double *w_last = s.nw.w[last];
            // In one dimension the block cuts the row itself: a window across
            // its edge adds its points inside one at a time.
            const bool whole = full_rows && (d > 1 || (shift >= lo && shift + W - 1 <= hi));
            if (!whole) {
              const int64_t a = d > 1 ? 0 : std::max<int64_t>(lo - shift, 0);
              const int64_t b = d > 1 ? cols : std::min<int64_t>(hi - shift + 1, cols);
              fast::for_each_row(s.nw, lo, hi, [&](int64_t base, double P) {
                if (a < b) row_add(g + base + shift + a, w_last + a, b - a, P * f[j]);
              });
              return;
            }
            const fast::LastDim ld{0, pairs, pairs, 0, pairs - 1, w_last};
            const fast::Pair fj{f[j], f[j]};
            if (buffered) {
              int64_t count = 0;
              fast::for_each_row(s.nw, lo, hi, [&](int64_t base, double P) PLIM_INLINE_LAMBDA {
                rows[count++] = {base + shift, P};
              });
              kernel(g, rows, count, ld, fj);
            } else {
              fast::for_each_row(s.nw, lo, hi, [&](int64_t base, double P) {
                const GatherRow row{base + shift, P};
                kernel(g, &row, 1, ld, fj);
              });
            }
          },
          ahead);
    }
  }
}

// B^T from the full table. A node's entries form 2m+2 runs of (2m+2)^(d-1)
// entries, each inside one row of the first dimension: one index test per
// run decides whether the run is this thread's. The rows of consecutive
// runs differ by one at most, so a node whose first run lies 2m+1 rows or
// more away from the block has no run in it: two index reads per node tell
// the thread which nodes to look at. (Two: a sine run on the end 1/2 has
// weight 0 and row 0, and of two neighbouring runs one is not there.)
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
      const int64_t near_lo = rest * (bl.first_row - (W - 1)), near_hi = rest * (bl.last_row + W);
      const auto near = [&](int64_t q) PLIM_INLINE_LAMBDA { return q >= near_lo && q < near_hi; };
      const auto reaches = [&](int64_t j) PLIM_INLINE_LAMBDA {
        return near(index[j * L]) || near(index[j * L + B]);
      };
      const auto ahead = [&](int64_t j) PLIM_INLINE_LAMBDA { __builtin_prefetch(f + j); };
      for_each_node_of_rows(
          M, reaches,
          [&](int64_t j) PLIM_INLINE_LAMBDA {
            for (int64_t k = 0; k < W; ++k) {
              const double *v = psi + j * L + k * B;
              const int64_t *q = index + j * L + k * B;
              if (q[0] < lo || q[0] >= hi) continue;
              for (int64_t e = 0; e < B; ++e) g[q[e]] += v[e] * f[j];
            }
          },
          ahead);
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

// NaN in every one of count values: the output of a fast transform whose
// window table was never filled.
inline void set_nan(double *a, int64_t count) {
  for (int64_t i = 0; i < count; ++i) a[i] = std::numeric_limits<double>::quiet_NaN();
}

template <class Plan>
void trafo(Plan &p) {
  if (!arrays_present(p)) return;
  if (!fast_path_ok(p)) return trafo_direct(p);
  if (core::window_table_unfilled(p)) return set_nan(p.f, p.node_count);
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
  if (!arrays_present(p)) return;
  if (!fast_path_ok(p)) return adjoint_direct(p);
  if (core::window_table_unfilled(p)) return set_nan(p.f_hat, p.coefficient_count);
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

// The exported fast transform and adjoint of a family, each in its own
// file; the set-up's header functions reach them through these instances.
#define PLIM_TRIG_EXPORT_TRAFO(prefix, Plan)     \
  template void plim::trig::trafo<Plan>(Plan &); \
  extern "C" void prefix##_trafo(Plan *p) { plim::trig::trafo(*p); }
#define PLIM_TRIG_EXPORT_ADJOINT(prefix, Plan)     \
  template void plim::trig::adjoint<Plan>(Plan &); \
  extern "C" void prefix##_adjoint(Plan *p) { plim::trig::adjoint(*p); }
