// A host's set-up of the sparse hyperbolic-cross plan, written against the
// public header only (the library's own set-up refuses the plan): the index
// set and its full-grid indices, the reusable block plan with the FFT plans
// of every block shape on its grid, the centre plan, the line and plane
// plans of the short blocks and the node copies, all as include/plim.h
// describes them. Used by the tests and by bench/bench_plimh.cpp.
#pragma once

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "plim.h"

namespace plimh_fixture {

using cplx = std::complex<double>;

inline std::int64_t pow2(std::int64_t e) { return std::int64_t{1} << e; }

// A frequency vector of d <= 3 coordinates.
using Freq = std::array<std::int64_t, 3>;

// One rectangular block of frequencies: per coordinate its first value and
// its count, and the order in which its coordinates are stored (slowest
// first).
struct Box {
  std::int64_t first[3], count[3];
  int order[3];
};

// The blocks of the cross in storage order, the centre last. Band of level
// l: [a, 2a) or [-2a, -a) with a = 2^(J-l); the small range 2^l values from
// -2^(l-1) (just 0 at level 0); inside a block the shorter coordinates come
// first, coordinates of equal length in their natural order.
inline std::vector<Box> cross_boxes(int d, int J) {
  std::vector<Box> boxes;
  const int g = (J + 1) / 2;
  for (int l = 0; l <= g; ++l) {
    const std::int64_t a = pow2(J - l), n = pow2(l);
    const std::int64_t small_first = l == 0 ? 0 : -pow2(l - 1);
    for (int q = 0; q < 2 * d; ++q) {
      // d = 2: q = 0, 2 put k1 in the band; d = 3: q = 0..2 put k_q there.
      const int c = d == 2 ? (q % 2 == 0 ? 1 : 0) : q % 3;
      const bool plus = q < d;
      Box b{};
      for (int t = 0; t < d; ++t) {
        b.first[t] = small_first;
        b.count[t] = n;
      }
      b.first[c] = plus ? a : -2 * a;
      b.count[c] = a;
      std::iota(b.order, b.order + d, 0);
      std::stable_sort(b.order, b.order + d, [&](int s, int t) { return b.count[s] < b.count[t]; });
      boxes.push_back(b);
    }
  }
  Box centre{};
  const std::int64_t side = pow2(J - g + 1);
  for (int t = 0; t < d; ++t) {
    centre.first[t] = -side / 2;
    centre.count[t] = side;
    centre.order[t] = t;
  }
  boxes.push_back(centre);
  return boxes;
}

// Every frequency of the cross in storage order.
inline std::vector<Freq> cross_frequencies(int d, int J) {
  std::vector<Freq> out;
  for (const Box &b : cross_boxes(d, J)) {
    std::int64_t total = 1;
    for (int t = 0; t < d; ++t) total *= b.count[t];
    for (std::int64_t i = 0; i < total; ++i) {
      Freq k{};
      std::int64_t rest = i;
      for (int u = d - 1; u >= 0; --u) {
        const int t = b.order[u];
        k[t] = b.first[t] + rest % b.count[t];
        rest /= b.count[t];
      }
      out.push_back(k);
    }
  }
  return out;
}

// Row-major index in the full grid of Nf = 2^(J+2) per dimension.
inline std::int64_t full_index(const Freq &k, int d, int J) {
  const std::int64_t Nf = pow2(J + 2);
  std::int64_t idx = 0;
  for (int t = 0; t < d; ++t) idx = idx * Nf + (k[t] + Nf / 2);
  return idx;
}

struct Options {
  int d = 2;
  int J = 2;
  int M = 50;
  int m = 4;
  int sigma = 2;
  // Added to the core plans' flags: SORT_NODES | OMP_BLOCKWISE_ADJOINT, or
  // PRE_LIN_PSI (a table that depends only on m and sigma).
  unsigned core_flags = 0;
  // Intervals of the PRE_LIN_PSI tables (0: the core's default, which for
  // m = 8 is 1.7e8 per dimension).
  int K = 0;
  bool plan_owns_index = true;
};

inline Options options(int d, int J, int m, int M, unsigned core_flags = 0) {
  Options o;
  o.d = d;
  o.J = J;
  o.m = m;
  o.M = M;
  o.core_flags = core_flags;
  return o;
}

// ||a - b||_2 / ||b||_2 (b the reference).
inline double rel_error(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  double num = 0, den = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    num += std::norm(a[i] - b[i]);
    den += std::norm(b[i]);
  }
  return std::sqrt(num / den);
}

// The set-up. The records behind act_plan and centre_plan are members;
// every array the release frees comes from plim_malloc.
class SparsePlan {
 public:
  explicit SparsePlan(const Options &o) : o_(o) {
    std::memset(&p, 0, sizeof p);
    const int d = o.d, J = o.J, M = o.M, m = o.m, s = o.sigma;
    const int g = (J + 1) / 2;
    p.d = d;
    p.J = J;
    p.sigma = s;
    p.node_count = M;
    p.flags = o.plan_owns_index ? FULL_GRID_INDEX : 0;

    const std::vector<Freq> freq = cross_frequencies(d, J);
    p.coefficient_count = static_cast<std::int64_t>(freq.size());
    p.sparse_to_full = alloc<std::int32_t>(p.coefficient_count);
    for (std::size_t i = 0; i < freq.size(); ++i)
      p.sparse_to_full[i] = static_cast<std::int32_t>(full_index(freq[i], d, J));
    p.f_hat = alloc<fftw_complex>(p.coefficient_count);
    p.f = alloc<fftw_complex>(M);

    // The block plan, first under the shape with the largest grid so that
    // its grid arrays hold every block (d = 3: level g; d = 2: all shapes
    // have 2^J coefficients), then with the FFT plans of every shape made
    // on those arrays; entry 0 is its own pair.
    const unsigned window = o.core_flags & PRE_LIN_PSI;
    const unsigned act_flags = FFT_INIT | FFT_OUT_OF_PLACE | MALLOC_X | MALLOC_F | o.core_flags;
    const int entries = (d == 2 ? J / 2 : g) + 1;
    {
      std::array<int, 3> N = shape(d == 2 ? 0 : g), n{};
      for (int t = 0; t < d; ++t) n[t] = s * N[t];
      plim_init_lin(&act, d, N.data(), M, n.data(), m, o.K, act_flags, kFftwFlags);
    }
    p.act_plan = &act;
    p.fwd_fft_plans = alloc<fftw_plan>(entries);
    p.bwd_fft_plans = alloc<fftw_plan>(entries);
    for (int e = 0; e < entries; ++e) {
      if (e == 0 && d == 2) {
        p.fwd_fft_plans[0] = act.fft_forward_plan;
        p.bwd_fft_plans[0] = act.fft_backward_plan;
        continue;
      }
      std::array<int, 3> n = shape(e);
      for (int t = 0; t < d; ++t) n[t] *= s;
      p.fwd_fft_plans[e] =
          fftw_plan_dft(d, n.data(), act.g_hat_buf, act.g_buf, FFTW_FORWARD, kFftwFlags);
      p.bwd_fft_plans[e] =
          fftw_plan_dft(d, n.data(), act.g_buf, act.g_hat_buf, FFTW_BACKWARD, kFftwFlags);
    }
    if (d == 3) {
      fftw_destroy_plan(act.fft_forward_plan);
      fftw_destroy_plan(act.fft_backward_plan);
      act.fft_forward_plan = p.fwd_fft_plans[0];
      act.fft_backward_plan = p.bwd_fft_plans[0];
    }
    if (window) plim_precompute_lin_psi(&act);

    // The centre reads the nodes of the block plan.
    {
      const int side = static_cast<int>(pow2(J - g + 1));
      int N[3] = {side, side, side}, n[3] = {s * side, s * side, s * side};
      plim_init_lin(&centre, d, N, M, n, m, o.K,
                    PRE_PHI_HUT | FFT_INIT | FFT_OUT_OF_PLACE | MALLOC_F | o.core_flags,
                    kFftwFlags);
      centre.x = act.x;
      if (window) plim_precompute_lin_psi(&centre);
    }
    p.centre_plan = &centre;

    // Line and plane plans for the short sides 2^r <= m; in two dimensions
    // every such r has a line plan (one of bandwidth 1 where 2^(J-r) is
    // not an integer), in three only those with 2^(J-r) > m.
    const int short_sides = m >= 1 ? static_cast<int>(plim_log2i(m)) + 1 : 0;
    p.line_plans = alloc<plim_plan>(short_sides);
    if (d == 3) p.plane_plans = alloc<plim_plan>(short_sides);
    const unsigned sub_flags =
        PRE_PHI_HUT | FFT_INIT | FFT_OUT_OF_PLACE | MALLOC_X | MALLOC_F | o.core_flags;
    for (int r = 0; r < short_sides; ++r) {
      const bool long_side = J >= r && pow2(J - r) > m;
      if (d == 3 && !long_side) continue;
      const int Nl = J >= r ? static_cast<int>(pow2(J - r)) : 1;
      int N[2] = {Nl, Nl}, n[2] = {s * Nl, s * Nl};
      plim_init_lin(&p.line_plans[r], 1, N, M, n, m, o.K, sub_flags, kFftwFlags);
      if (window) plim_precompute_lin_psi(&p.line_plans[r]);
      if (d == 3) {
        plim_init_lin(&p.plane_plans[r], 2, N, M, n, m, o.K, sub_flags, kFftwFlags);
        if (window) plim_precompute_lin_psi(&p.plane_plans[r]);
      }
    }

    if (d == 2) {
      p.x_swapped = alloc<double>(2 * std::int64_t{M});
    } else {
      p.x_102 = alloc<double>(3 * std::int64_t{M});
      p.x_201 = alloc<double>(3 * std::int64_t{M});
      p.x_120 = alloc<double>(3 * std::int64_t{M});
      p.x_021 = alloc<double>(3 * std::int64_t{M});
    }

    p.trafo_fn = [](void *q) { plimh_trafo(static_cast<plimh_plan *>(q)); };
    p.adjoint_fn = [](void *q) { plimh_adjoint(static_cast<plimh_plan *>(q)); };
    if (!o.plan_owns_index) own_index_ = p.sparse_to_full;
  }

  ~SparsePlan() {
    if (!released_) release();
  }
  SparsePlan(const SparsePlan &) = delete;
  SparsePlan &operator=(const SparsePlan &) = delete;

  void release() {
    plimh_finalize(&p);
    finalized();
  }
  // After the caller's own plimh_finalize: frees the index set that the
  // plan did not own.
  void finalized() {
    plim_free(own_index_);
    own_index_ = nullptr;
    released_ = true;
  }

  const Options &options() const { return o_; }
  int dim() const { return o_.d; }
  std::int64_t coefficients() const { return p.coefficient_count; }
  std::int64_t nodes() const { return p.node_count; }
  const double *x() const { return act.x; }

  // Random f_hat and nodes through the library, from the given seed.
  void random(int seed) {
    plim_srand48(seed);
    plimh_init_random_nodes_coeffs(&p);
  }

  std::vector<cplx> f_hat() const { return get(p.f_hat, p.coefficient_count); }
  std::vector<cplx> f() const { return get(p.f, p.node_count); }
  void set_f_hat(const std::vector<cplx> &v) { put(p.f_hat, v); }
  void set_f(const std::vector<cplx> &v) { put(p.f, v); }

  std::vector<cplx> trafo() {
    plimh_trafo(&p);
    return f();
  }
  std::vector<cplx> trafo_direct() {
    plimh_trafo_direct(&p);
    return f();
  }
  std::vector<cplx> adjoint() {
    plimh_adjoint(&p);
    return f_hat();
  }
  std::vector<cplx> adjoint_direct() {
    plimh_adjoint_direct(&p);
    return f_hat();
  }

  plimh_plan p;
  plim_plan act, centre;

 private:
  static constexpr unsigned kFftwFlags = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;

  template <class T>
  static T *alloc(std::int64_t count) {
    return static_cast<T *>(plim_malloc(sizeof(T) * static_cast<std::size_t>(count)));
  }

  // Bandwidths of the blocks with FFT plan entry e: d = 2, s = e:
  // (2^s, 2^(J-s)); d = 3, level e with s = min(e, J-e): the band side
  // 2^(J-e) first when it is the shorter one.
  std::array<int, 3> shape(int e) const {
    const int J = o_.J;
    const int s = std::min(e, J - e);
    if (o_.d == 2) return {static_cast<int>(pow2(s)), static_cast<int>(pow2(J - s)), 1};
    const int mid = pow2(J - e) < pow2(e) ? J - s : s;
    return {static_cast<int>(pow2(s)), static_cast<int>(pow2(mid)), static_cast<int>(pow2(J - s))};
  }

  static std::vector<cplx> get(const fftw_complex *v, std::int64_t n) {
    std::vector<cplx> out(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) out[i] = {v[i][0], v[i][1]};
    return out;
  }
  static void put(fftw_complex *v, const std::vector<cplx> &c) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      v[i][0] = c[i].real();
      v[i][1] = c[i].imag();
    }
  }

  Options o_;
  std::int32_t *own_index_ = nullptr;
  bool released_ = false;
};

}  // namespace plimh_fixture
