// One cascade step and its transpose. A step takes the Chebyshev
// coefficients of two factors a, b (n entries each, the upper half zero),
// evaluates them at the n Chebyshev nodes by a DCT-III, forms there the
// node values of the two folded factors
//   first  = g (u11 a + u12 b)    (factor of the lower polynomial)
//   second =    u21 a + u22 b     (factor of the one above it)
// and returns to coefficients by a DCT-II. The products have degree below
// n, so the node values determine them exactly.
#pragma once

#include "fpt/cosine.hpp"
#include "fpt/dct.hpp"
#include "fpt/set.hpp"
#include "fpt/short_series.hpp"

namespace plim::fpt {

// The stored node values of a step and the nodes they belong to.
struct StepNodes {
  const double *u11, *u12, *u21, *u22;
  const double *x;  // the n nodes (read by the even and odd variants)
  index n;
  fftw_plan dct3, dct2;         // the set's real plans of length n
  const CosineTables *cosines;  // the DFT forms, or null
  fftw_complex *tmp;            // n values of scratch for the transforms
};

// The step's DCT-III (REDFT01) and DCT-II (REDFT10) of v in place.
inline void dct3(const StepNodes &s, fftw_complex *v) {
  cosine_transform(s.cosines, s.dct3, FFTW_REDFT01, s.n, v, v, s.tmp);
}
inline void dct2(const StepNodes &s, fftw_complex *v) {
  cosine_transform(s.cosines, s.dct2, FFTW_REDFT10, s.n, v, v, s.tmp);
}

struct NodeValues {
  double u11, u12, u21, u22;
};

// Node values at node j. Half-stored variants mirror the upper half of the
// nodes onto the lower (x_{n-1-j} = -x_j): even functions keep their value,
// odd ones change sign.
template <Variant V>
inline NodeValues node_values(const StepNodes &s, index j) {
  if constexpr (V == Variant::plain) {
    return {s.u11[j], s.u12[j], s.u21[j], s.u22[j]};
  } else {
    const bool lower = j < s.n / 2;
    const index i = lower ? j : s.n - 1 - j;
    const double sign = lower ? 1.0 : -1.0;
    NodeValues u{0.0, 0.0, 0.0, 0.0};
    if constexpr (V != Variant::odd) {
      u.u11 = s.u11[i];
      u.u12 = sign * s.u12[i];
    }
    if constexpr (V != Variant::even) {
      u.u21 = sign * s.u21[i];
      u.u22 = s.u22[i];
    }
    return u;
  }
}

// The two rows at one node, before their scale factors (g norm, norm).
// Even orders store u11, u12 (u21 = (1 + x) u11, u22 = (1 + x) u12), odd
// orders u21, u22.
template <Variant V>
inline void fold_rows(const NodeValues &u, double x, double a, double b, double &first,
                      double &second) {
  if constexpr (V == Variant::even) {
    const double v = u.u11 * a + u.u12 * b;
    first = v;
    second = (1.0 + x) * v;
  } else if constexpr (V == Variant::odd) {
    const double v = u.u21 * a + u.u22 * b;
    first = v / (1.0 + x);
    second = v;
  } else {
    first = u.u11 * a + u.u12 * b;
    second = u.u21 * a + u.u22 * b;
  }
}

// The transpose at one node: from the weights ga (times g) of the first row
// and b of the second, the weights of a and of b.
template <Variant V>
inline void unfold_rows(const NodeValues &u, double x, double ga, double b, double &wa,
                        double &wb) {
  if constexpr (V == Variant::even) {
    const double w = ga + (1.0 + x) * b;
    wa = u.u11 * w;
    wb = u.u12 * w;
  } else if constexpr (V == Variant::odd) {
    const double w = ga / (1.0 + x) + b;
    wa = u.u21 * w;
    wb = u.u22 * w;
  } else {
    wa = u.u11 * ga + u.u21 * b;
    wb = u.u12 * ga + u.u22 * b;
  }
}

// The transposed fold at the n nodes: from the node weights wf of the
// first row (times g) and ws of the second, norm times the weights of the
// two operands, norm = 1/(2n). Each node is read before it is written, so
// an output may be the input of the same row.
template <Variant V>
void unfold_at_nodes(const StepNodes &s, double g, const fftw_complex *wf, const fftw_complex *ws,
                     fftw_complex *wa_out, fftw_complex *wb_out) {
  const index n = s.n;
  const double norm = 1.0 / (2.0 * static_cast<double>(n));
  double wa = 0.0, wb = 0.0;
  for (index j = 0; j < n; ++j) {
    const NodeValues u = node_values<V>(s, j);
    for (int c = 0; c < 2; ++c) {
      unfold_rows<V>(u, s.x[j], g * wf[j][c], ws[j][c], wa, wb);
      wa_out[j][c] = norm * wa;
      wb_out[j][c] = norm * wb;
    }
  }
}

// Forward step on A (first operand, then first row) and B (second operand,
// then second row), in place at each node. With g = 0 the first row is not
// formed and A keeps node values.
template <Variant V>
void step_forward(const StepNodes &s, double g, fftw_complex *A, fftw_complex *B) {
  const index n = s.n;
  double_first(A);
  double_first(B);
  dct3(s, A);
  dct3(s, B);
  // The DCT-III gave twice the node values, the DCT-II gives 2n times the
  // coefficients (twice entry 0): 1/(2n) undoes both.
  const double norm = 1.0 / (2.0 * static_cast<double>(n));
  double first = 0.0, second = 0.0;
  if (g == 0.0) {
    for (index j = 0; j < n; ++j) {
      const NodeValues u = node_values<V>(s, j);
      for (int c = 0; c < 2; ++c) {
        fold_rows<V>(u, s.x[j], A[j][c], B[j][c], first, second);
        B[j][c] = norm * second;
      }
    }
  } else {
    const double norm_g = norm * g;
    for (index j = 0; j < n; ++j) {
      const NodeValues u = node_values<V>(s, j);
      for (int c = 0; c < 2; ++c) {
        fold_rows<V>(u, s.x[j], A[j][c], B[j][c], first, second);
        B[j][c] = norm * second;
        A[j][c] = first * norm_g;
      }
    }
    dct2(s, A);
    halve_first(A);
  }
  dct2(s, B);
  halve_first(B);
}

// The transposed step: A and B hold the weights of the first and second
// row and receive those of the two operands. The doubling and halving of
// entry 0 around the forward DCTs cancel in the transpose.
template <Variant V>
void step_transposed(const StepNodes &s, double g, fftw_complex *A, fftw_complex *B) {
  dct3(s, A);
  dct3(s, B);
  unfold_at_nodes<V>(s, g, A, B, A, B);
  dct2(s, A);
  dct2(s, B);
}

// Stabilised steps fold onto P_0 and P_1, whose factors all steps of one
// length Ns share: the forward steps add their node values into one
// accumulator per length, which is turned into coefficients once at the end
// of the cascade (a DCT-II is linear), and the transposed steps read the
// node values of the weights of P_0 and P_1 from one table per length,
// made once per call. A stabilised step then costs two DCTs instead of four.
//
// Forward: A, B hold the operands' coefficients (h of them, then zeros up
// to n entries); first and second are the accumulators of the step's
// length. Operands of few coefficients are summed at the nodes directly.
template <Variant V>
void fold_forward(const StepNodes &s, double g, index h, fftw_complex *A, fftw_complex *B,
                  fftw_complex *first, fftw_complex *second) {
  const index n = s.n;
  if (h <= kShortSeries) {
    short_series_values(A, h, s.x, n, A);
    short_series_values(B, h, s.x, n, B);
  } else {
    double_first(A);
    double_first(B);
    dct3(s, A);
    dct3(s, B);
  }
  const double norm = 1.0 / (2.0 * static_cast<double>(n)), norm_g = norm * g;
  double f = 0.0, t = 0.0;
  for (index j = 0; j < n; ++j) {
    const NodeValues u = node_values<V>(s, j);
    for (int c = 0; c < 2; ++c) {
      fold_rows<V>(u, s.x[j], A[j][c], B[j][c], f, t);
      if (g != 0.0) first[j][c] += f * norm_g;
      second[j][c] += norm * t;
    }
  }
}

// Transposed: first and second hold the node values of the weights of P_0
// and P_1 (the DCT-III of their coefficients); A and B receive the weights
// of the two operands, of which the first h are used.
template <Variant V>
void fold_transposed(const StepNodes &s, double g, index h, const fftw_complex *first,
                     const fftw_complex *second, fftw_complex *A, fftw_complex *B) {
  const index n = s.n;
  unfold_at_nodes<V>(s, g, first, second, A, B);
  if (h <= kShortSeries) {
    short_series_weights(A, s.x, n, h, A);
    short_series_weights(B, s.x, n, h, B);
    return;
  }
  dct2(s, A);
  dct2(s, B);
}

// The plain steps of the first level (n = 4, operands of two
// coefficients) in closed form: the four node values of each operand, the
// fold at the nodes, and the Chebyshev coefficients of the rows by the
// discrete orthogonality of T_0..T_3 at the four nodes. (The FFT library's
// transforms of length 4 cost more to call than these sums.)
// out_k = (c_k / n) sum_j v_j T_k(x_j), c_0 = 1, c_k = 2.
template <Variant V>
void step4_forward(const StepNodes &s, double g, fftw_complex *A, fftw_complex *B) {
  constexpr index n = 4;
  double T[n][n];
  for (index j = 0; j < n; ++j) {
    const double x = s.x[j];
    T[0][j] = 1.0, T[1][j] = x, T[2][j] = 2.0 * x * x - 1.0, T[3][j] = 2.0 * x * T[2][j] - x;
  }
  double first[2][n], second[2][n];
  for (index j = 0; j < n; ++j) {
    const NodeValues u = node_values<V>(s, j);
    for (int c = 0; c < 2; ++c) {
      const double a = A[0][c] + A[1][c] * s.x[j], b = B[0][c] + B[1][c] * s.x[j];
      fold_rows<V>(u, s.x[j], a, b, first[c][j], second[c][j]);
    }
  }
  for (index k = 0; k < n; ++k)
    for (int c = 0; c < 2; ++c) {
      double f = 0.0, t = 0.0;
      for (index j = 0; j < n; ++j) f += first[c][j] * T[k][j], t += second[c][j] * T[k][j];
      const double w = (k == 0 ? 1.0 : 2.0) / static_cast<double>(n);
      A[k][c] = g == 0.0 ? 0.0 : w * g * f;
      B[k][c] = w * t;
    }
}

// Its transpose: A and B hold the four weights of each row and receive
// the weights of the operands' two coefficients.
template <Variant V>
void step4_transposed(const StepNodes &s, double g, fftw_complex *A, fftw_complex *B) {
  constexpr index n = 4;
  double wa[2][n], wb[2][n];
  for (index j = 0; j < n; ++j) {
    const double x = s.x[j], t2 = 2.0 * x * x - 1.0, t3 = 2.0 * x * t2 - x;
    const NodeValues u = node_values<V>(s, j);
    for (int c = 0; c < 2; ++c) {
      // The DCT-III without doubling: A_0 + 2 sum_{k>=1} A_k T_k(x_j).
      const double va = A[0][c] + 2.0 * (A[1][c] * x + A[2][c] * t2 + A[3][c] * t3);
      const double vb = B[0][c] + 2.0 * (B[1][c] * x + B[2][c] * t2 + B[3][c] * t3);
      unfold_rows<V>(u, x, g * va, vb, wa[c][j], wb[c][j]);
    }
  }
  // The first two entries of the DCT-II of norm w, norm = 1/(2n).
  for (int c = 0; c < 2; ++c) {
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    for (index j = 0; j < n; ++j) {
      a0 += wa[c][j], a1 += wa[c][j] * s.x[j];
      b0 += wb[c][j], b1 += wb[c][j] * s.x[j];
    }
    const double w = 1.0 / static_cast<double>(n);
    A[0][c] = w * a0, A[1][c] = w * a1;
    B[0][c] = w * b0, B[1][c] = w * b1;
  }
}

// The variant of a record chosen at run time, as a compile-time tag.
template <class Fn>
inline void with_variant(Variant v, Fn fn) {
  switch (v) {
    case Variant::plain:
      fn(std::integral_constant<Variant, Variant::plain>{});
      break;
    case Variant::mirrored:
      fn(std::integral_constant<Variant, Variant::mirrored>{});
      break;
    case Variant::even:
      fn(std::integral_constant<Variant, Variant::even>{});
      break;
    case Variant::odd:
      fn(std::integral_constant<Variant, Variant::odd>{});
      break;
  }
}

// The step of one record with its variant chosen at run time.
template <bool Transposed>
inline void run_step(Variant v, const StepNodes &s, double g, fftw_complex *A, fftw_complex *B) {
  with_variant(v, [&](auto tag) {
    constexpr Variant W = decltype(tag)::value;
    if constexpr (Transposed)
      step_transposed<W>(s, g, A, B);
    else
      step_forward<W>(s, g, A, B);
  });
}

}  // namespace plim::fpt
