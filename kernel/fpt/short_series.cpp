// Short Chebyshev series by the recurrence of the T_k over groups of nodes,
// built for the baseline and for wider vectors (wide_vectors.hpp).
#include "fpt/short_series.hpp"

#include <cstring>

#include "fpt/wide_vectors.hpp"

namespace plim::fpt {

namespace {

using index = std::int64_t;
constexpr index G = 32;  // nodes per group: four vectors of the widest lanes, so that
constexpr index H = kShortSeries;

// Clenshaw: b_k = c_k + 2 x b_{k+1} - b_{k+2}; sum = c_0 + x b_1 - b_2.
PLIM_FPT_BODY void values(const double (*cr)[2], index h, const double *x, index n,
                          fftw_complex *out) {
  double c_re[H], c_im[H];
  for (index k = 0; k < h; ++k) c_re[k] = cr[k][0], c_im[k] = cr[k][1];
  for (index j0 = 0; j0 < n; j0 += G) {
    const index g = n - j0 < G ? n - j0 : G;
    double xs[G], br1[G], bi1[G], br2[G], bi2[G];
    for (index q = 0; q < G; ++q) {
      xs[q] = q < g ? x[j0 + q] : 0.0;
      br1[q] = bi1[q] = br2[q] = bi2[q] = 0.0;
    }
    for (index k = h - 1; k >= 1; --k)
      for (index q = 0; q < G; ++q) {
        const double tr = c_re[k] + 2.0 * xs[q] * br1[q] - br2[q];
        const double ti = c_im[k] + 2.0 * xs[q] * bi1[q] - bi2[q];
        br2[q] = br1[q], bi2[q] = bi1[q];
        br1[q] = tr, bi1[q] = ti;
      }
    for (index q = 0; q < g; ++q) {
      out[j0 + q][0] = 2.0 * (c_re[0] + xs[q] * br1[q] - br2[q]);
      out[j0 + q][1] = 2.0 * (c_im[0] + xs[q] * bi1[q] - bi2[q]);
    }
  }
}

// T_0 = 1, T_1 = x, T_k = 2 x T_{k-1} - T_{k-2}, over blocks of KB
// degrees: the sums of a block stay in vectors of GW nodes (registers)
// through all nodes, and the last two values of the recurrence at each
// node carry over to the next block in state (2n values). The lanes are
// added up at the end of a block.
constexpr index GW = 8;
typedef double Lanes __attribute__((vector_size(GW * sizeof(double))));

// The nodes j0.. of one group (g of them, the rest of the lanes zero):
// node, value and, after the first block, the recurrence's state.
struct Group {
  Lanes x2, vr, vi, t0, t1;
};

PLIM_FPT_BODY Group load_group(const double (*v)[2], const double *x, const double *t_prev,
                               const double *t_last, index j0, index g, bool first_block) {
  Lanes xs{}, vr{}, vi{}, t0{}, t1{};
  if (g == GW) {
    Lanes lo, hi;
    std::memcpy(&xs, x + j0, sizeof xs);
    std::memcpy(&lo, &v[j0][0], sizeof lo);
    std::memcpy(&hi, &v[j0 + GW / 2][0], sizeof hi);
    vr = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
    vi = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
    if (!first_block) {
      std::memcpy(&t0, t_prev + j0, sizeof t0);
      std::memcpy(&t1, t_last + j0, sizeof t1);
    }
  } else {
    for (index q = 0; q < g; ++q) {
      xs[q] = x[j0 + q];
      vr[q] = v[j0 + q][0];
      vi[q] = v[j0 + q][1];
      if (!first_block) t0[q] = t_prev[j0 + q], t1[q] = t_last[j0 + q];
    }
  }
  if (first_block) {
    // The first block starts from T_{-2} = T_2 and T_{-1} = T_1.
    t0 = 2.0 * xs * xs - 1.0;
    t1 = xs;
  }
  return {xs + xs, vr, vi, t0, t1};
}

PLIM_FPT_BODY void store_group(const Group &G, double *t_prev, double *t_last, index j0, index g) {
  if (g == GW) {
    std::memcpy(t_prev + j0, &G.t0, sizeof G.t0);
    std::memcpy(t_last + j0, &G.t1, sizeof G.t1);
  } else {
    for (index q = 0; q < g; ++q) t_prev[j0 + q] = G.t0[q], t_last[j0 + q] = G.t1[q];
  }
}

// KB degrees of the recurrence on NG groups side by side (their chains
// are independent, so that their latencies overlap), summed into acc.
template <index KB, index NG>
PLIM_FPT_BODY void advance(Group (&G)[NG], Lanes (&acc_re)[KB], Lanes (&acc_im)[KB]) {
  for (index k = 0; k < KB; ++k)
    for (index i = 0; i < NG; ++i) {
      const Lanes t = G[i].x2 * G[i].t1 - G[i].t0;
      G[i].t0 = G[i].t1;
      G[i].t1 = t;
      acc_re[k] += t * G[i].vr;
      acc_im[k] += t * G[i].vi;
    }
}

template <index KB>
PLIM_FPT_BODY void weights_blocks(const double (*v)[2], const double *x, index n, index h,
                                  double *state, fftw_complex *c) {
  double *t_prev = state, *t_last = state + n;  // T_{k-2}, T_{k-1} per node
  double out_re[H], out_im[H];                  // c may lie in v, which every block reads
  for (index k0 = 0; k0 < h; k0 += KB) {
    const bool first = k0 == 0;
    Lanes acc_re[KB], acc_im[KB];
    for (index k = 0; k < KB; ++k) acc_re[k] = acc_im[k] = Lanes{};
    index j0 = 0;
    for (; j0 + 2 * GW <= n; j0 += 2 * GW) {
      Group G[2] = {load_group(v, x, t_prev, t_last, j0, GW, first),
                    load_group(v, x, t_prev, t_last, j0 + GW, GW, first)};
      advance<KB, 2>(G, acc_re, acc_im);
      store_group(G[0], t_prev, t_last, j0, GW);
      store_group(G[1], t_prev, t_last, j0 + GW, GW);
    }
    for (; j0 < n; j0 += GW) {
      const index g = n - j0 < GW ? n - j0 : GW;
      Group G[1] = {load_group(v, x, t_prev, t_last, j0, g, first)};
      advance<KB, 1>(G, acc_re, acc_im);
      store_group(G[0], t_prev, t_last, j0, g);
    }
    const index kb = h - k0 < KB ? h - k0 : KB;
    for (index k = 0; k < kb; ++k) {
      double re = 0.0, im = 0.0;
      for (index q = 0; q < GW; ++q) re += acc_re[k][q], im += acc_im[k][q];
      out_re[k0 + k] = 2.0 * re;
      out_im[k0 + k] = 2.0 * im;
    }
  }
  for (index k = 0; k < h; ++k) c[k][0] = out_re[k], c[k][1] = out_im[k];
}

// Blocks of 8 degrees; h = 2 and 4 (the lowest levels) in one block of h.
PLIM_FPT_BODY void weights(const double (*v)[2], const double *x, index n, index h, double *state,
                           fftw_complex *c) {
  if (h <= 2)
    weights_blocks<2>(v, x, n, h, state, c);
  else if (h <= 4)
    weights_blocks<4>(v, x, n, h, state, c);
  else
    weights_blocks<8>(v, x, n, h, state, c);
}

using Values = void (*)(const double (*)[2], index, const double *, index, fftw_complex *);
using Weights = void (*)(const double (*)[2], const double *, index, index, double *,
                         fftw_complex *);

PLIM_FPT_AVX512 void values_avx512(const double (*c)[2], index h, const double *x, index n,
                                   fftw_complex *out) {
  values(c, h, x, n, out);
}
PLIM_FPT_AVX2 void values_avx2(const double (*c)[2], index h, const double *x, index n,
                               fftw_complex *out) {
  values(c, h, x, n, out);
}
void values_base(const double (*c)[2], index h, const double *x, index n, fftw_complex *out) {
  values(c, h, x, n, out);
}
PLIM_FPT_AVX512 void weights_avx512(const double (*v)[2], const double *x, index n, index h,
                                    double *state, fftw_complex *c) {
  weights(v, x, n, h, state, c);
}
PLIM_FPT_AVX2 void weights_avx2(const double (*v)[2], const double *x, index n, index h,
                                double *state, fftw_complex *c) {
  weights(v, x, n, h, state, c);
}
void weights_base(const double (*v)[2], const double *x, index n, index h, double *state,
                  fftw_complex *c) {
  weights(v, x, n, h, state, c);
}

}  // namespace

void short_series_values(const fftw_complex *c, index h, const double *x, index n,
                         fftw_complex *out) {
  static const Values versions[3] = {values_base, values_avx2, values_avx512};
  versions[vector_level()](c, h, x, n, out);
}

void short_series_weights(const fftw_complex *v, const double *x, index n, index h,
                          fftw_complex *state, fftw_complex *c) {
  static const Weights versions[3] = {weights_base, weights_avx2, weights_avx512};
  versions[vector_level()](v, x, n, h, &state[0][0], c);
}

}  // namespace plim::fpt
