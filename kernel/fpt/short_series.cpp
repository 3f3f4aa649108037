// Short Chebyshev series by recurrences over groups of nodes, built for the
// baseline and for wider vectors (wide_vectors.hpp).
#include "fpt/short_series.hpp"

#include "fpt/lanes.hpp"

namespace plim::fpt {

namespace {

using index = std::int64_t;
constexpr index H = kShortSeries;

// Both forms walk the lower half of the nodes only. The nodes are
// symmetric (x_{n-1-j} = -x_j) and T_k(-x) = (-1)^k T_k(x), so the parts
// of even and of odd degree give both nodes of a pair: with y = T_2(x) =
// 2x^2 - 1, T_{2i}(x) = E_i(y) and T_{2i+1}(x) = x P_i(y), where E and P
// follow the Chebyshev recurrence in y (T_{k+2} = 2 T_2 T_k - T_{k-2}):
// E_0 = 1, E_1 = y; P_0 = 1, P_1 = 2y - 1. Half the nodes, each with the
// two recurrences of half the degrees: half the work of the whole one.
// The recurrences run in vectors of GW nodes (registers, lanes.hpp).
using namespace lanes;

// Clenshaw in y for both parts at once: b_i = c_i + 2y b_{i+1} - b_{i+2}
// over the even coefficients (E) and the odd ones (P); the sums are
// c_0 + E_1 b_1 - b_2 and c_1 + P_1 b'_1 - b'_2.
struct Clenshaw {
  Lanes er1{}, er2{}, ei1{}, ei2{}, pr1{}, pr2{}, pi1{}, pi2{};
};

PLIM_FPT_BODY void values(const double (*cr)[2], index h, const double *x, index n,
                          fftw_complex *out) {
  double c_re[H], c_im[H];  // c may lie in out
  for (index k = 0; k < h; ++k) c_re[k] = cr[k][0], c_im[k] = cr[k][1];
  const index m = n / 2, half = h / 2;  // h is even
  for (index j0 = 0; j0 < m; j0 += GW) {
    const index g = m - j0 < GW ? m - j0 : GW;
    Lanes xs;
    load_lanes(x + j0, g, xs);
    const Lanes y = 2.0 * xs * xs - 1.0, y2 = y + y;
    Clenshaw b;
    for (index i = half - 1; i >= 1; --i) {
      const Lanes er = c_re[2 * i] + y2 * b.er1 - b.er2, ei = c_im[2 * i] + y2 * b.ei1 - b.ei2;
      const Lanes pr = c_re[2 * i + 1] + y2 * b.pr1 - b.pr2;
      const Lanes pi = c_im[2 * i + 1] + y2 * b.pi1 - b.pi2;
      b.er2 = b.er1, b.ei2 = b.ei1, b.pr2 = b.pr1, b.pi2 = b.pi1;
      b.er1 = er, b.ei1 = ei, b.pr1 = pr, b.pi1 = pi;
    }
    const Lanes p1 = y2 - 1.0;
    const Lanes e_re = c_re[0] + y * b.er1 - b.er2, e_im = c_im[0] + y * b.ei1 - b.ei2;
    const Lanes o_re = xs * (c_re[1] + p1 * b.pr1 - b.pr2);
    const Lanes o_im = xs * (c_im[1] + p1 * b.pi1 - b.pi2);
    const Lanes lo_re = 2.0 * (e_re + o_re), lo_im = 2.0 * (e_im + o_im);
    const Lanes up_re = 2.0 * (e_re - o_re), up_im = 2.0 * (e_im - o_im);
    if (g == GW) {
      store_parts(out + j0, lo_re, lo_im);
      Lanes r = up_re, i = up_im;
      reverse(r);
      reverse(i);
      store_parts(out + n - j0 - GW, r, i);
    } else {
      for (index q = 0; q < g; ++q) {
        out[j0 + q][0] = lo_re[q], out[j0 + q][1] = lo_im[q];
        out[n - 1 - j0 - q][0] = up_re[q], out[n - 1 - j0 - q][1] = up_im[q];
      }
    }
  }
}

// The transpose: c_{2i} = 2 sum_{j<n/2} (v_j + v_{n-1-j}) E_i(y_j) and
// c_{2i+1} = 2 sum_{j<n/2} x_j (v_j - v_{n-1-j}) P_i(y_j), both by their
// recurrences in y over blocks of KB degrees each: the sums of a block
// stay in vectors of GW nodes through all nodes (the two recurrences are
// independent chains, whose latencies overlap), and the last two values
// of each recurrence at each node carry over to the next block in state.
// The lanes are added up at the end of a block. E and P start at their
// values of index -2 and -1 (E_{-k} = E_k; P_{-1} = 1, P_{-2} = 2y - 1).
struct Pair {
  Lanes y2, er, ei, pr, pi;  // 2y and the values of the two sums
  Lanes e0, e1, p0, p1;      // the recurrences' last two values
};

PLIM_FPT_BODY Pair load_pair(const double (*v)[2], const double *x, index n, const double *state,
                             index m, index j0, index g, bool first_block) {
  Pair P;
  Lanes xs;
  load_lanes(x + j0, g, xs);
  const Lanes y = 2.0 * xs * xs - 1.0;
  Lanes ar{}, ai{}, br{}, bi{};  // v_j and v_{n-1-j}
  if (g == GW) {
    load_parts(v + j0, ar, ai);
    load_parts(v + n - j0 - GW, br, bi);
    reverse(br);
    reverse(bi);
  } else {
    for (index q = 0; q < g; ++q) {
      ar[q] = v[j0 + q][0], ai[q] = v[j0 + q][1];
      br[q] = v[n - 1 - j0 - q][0], bi[q] = v[n - 1 - j0 - q][1];
    }
  }
  P.y2 = y + y;
  P.er = ar + br, P.ei = ai + bi;
  P.pr = xs * (ar - br), P.pi = xs * (ai - bi);
  if (first_block) {
    P.e0 = 2.0 * y * y - 1.0, P.e1 = y;
    P.p0 = P.y2 - 1.0, P.p1 = y * 0.0 + 1.0;
    return P;
  }
  load_lanes(state + j0, g, P.e0);
  load_lanes(state + m + j0, g, P.e1);
  load_lanes(state + 2 * m + j0, g, P.p0);
  load_lanes(state + 3 * m + j0, g, P.p1);
  return P;
}

PLIM_FPT_BODY void store_pair(const Pair &P, double *state, index m, index j0, index g) {
  store_lanes(state + j0, g, P.e0);
  store_lanes(state + m + j0, g, P.e1);
  store_lanes(state + 2 * m + j0, g, P.p0);
  store_lanes(state + 3 * m + j0, g, P.p1);
}

template <index KB>
PLIM_FPT_BODY void weights_blocks(const double (*v)[2], const double *x, index n, index h,
                                  double *state, fftw_complex *c) {
  const index m = n / 2, half = h / 2;
  double out[4][H / 2];  // c may lie in v, which every block reads
  for (index k0 = 0; k0 < half; k0 += KB) {
    const bool first = k0 == 0;
    Lanes er[KB], ei[KB], pr[KB], pi[KB];
    for (index k = 0; k < KB; ++k) er[k] = ei[k] = pr[k] = pi[k] = Lanes{};
    for (index j0 = 0; j0 < m; j0 += GW) {
      const index g = m - j0 < GW ? m - j0 : GW;
      Pair P = load_pair(v, x, n, state, m, j0, g, first);
      for (index k = 0; k < KB; ++k) {
        const Lanes e = P.y2 * P.e1 - P.e0, p = P.y2 * P.p1 - P.p0;
        P.e0 = P.e1, P.e1 = e, P.p0 = P.p1, P.p1 = p;
        er[k] += e * P.er, ei[k] += e * P.ei;
        pr[k] += p * P.pr, pi[k] += p * P.pi;
      }
      store_pair(P, state, m, j0, g);
    }
    const index kb = half - k0 < KB ? half - k0 : KB;
    for (index k = 0; k < kb; ++k) {
      double sum[4] = {0.0, 0.0, 0.0, 0.0};
      for (index q = 0; q < GW; ++q)
        sum[0] += er[k][q], sum[1] += ei[k][q], sum[2] += pr[k][q], sum[3] += pi[k][q];
      for (int r = 0; r < 4; ++r) out[r][k0 + k] = 2.0 * sum[r];
    }
  }
  for (index i = 0; i < half; ++i) {
    c[2 * i][0] = out[0][i], c[2 * i][1] = out[1][i];
    c[2 * i + 1][0] = out[2][i], c[2 * i + 1][1] = out[3][i];
  }
}

// Blocks of 4 degrees of each part; 1 and 2 (the lowest levels) in one
// block.
PLIM_FPT_BODY void weights(const double (*v)[2], const double *x, index n, index h, double *state,
                           fftw_complex *c) {
  if (h <= 2)
    weights_blocks<1>(v, x, n, h, state, c);
  else if (h <= 4)
    weights_blocks<2>(v, x, n, h, state, c);
  else
    weights_blocks<4>(v, x, n, h, state, c);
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
