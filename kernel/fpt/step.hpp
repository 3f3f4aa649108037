// One cascade step and its transpose. A step takes the Chebyshev
// coefficients of two factors a, b (n entries each, the upper half zero),
// evaluates them at the n Chebyshev nodes by a DCT-III, forms there the
// node values of the two folded factors
//   first  = g (u11 a + u12 b)    (factor of the lower polynomial)
//   second =    u21 a + u22 b     (factor of the one above it)
// and returns to coefficients by a DCT-II. The products have degree below
// n, so the node values determine them exactly.
#pragma once

#include "fpt/fold.hpp"
#include "fpt/nodes.hpp"
#include "fpt/short_series.hpp"

namespace plim::fpt {

// Forward step on A (first operand, then first row) and B (second operand,
// then second row), in place at each node. With g = 0 the first row is not
// formed and A keeps node values.
inline void step_forward(Variant v, const StepNodes &s, double g, fftw_complex *A,
                         fftw_complex *B) {
  double_first(A);
  double_first(B);
  dct3(s, A);
  dct3(s, B);
  fold_in_place(v, s, g, A, B);
  if (g != 0.0) {
    dct2(s, A);
    halve_first(A);
  }
  dct2(s, B);
  halve_first(B);
}

// The transposed step: A and B hold the weights of the first and second
// row and receive those of the two operands. The doubling and halving of
// entry 0 around the forward DCTs cancel in the transpose.
inline void step_transposed(Variant v, const StepNodes &s, double g, fftw_complex *A,
                            fftw_complex *B) {
  dct3(s, A);
  dct3(s, B);
  unfold_in_place(v, s, g, A, B);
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
inline void fold_forward(Variant v, const StepNodes &s, double g, index h, fftw_complex *A,
                         fftw_complex *B, fftw_complex *first, fftw_complex *second) {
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
  fold_onto(v, s, g, A, B, first, second);
}

// Transposed: first and second hold the node values of the weights of P_0
// and P_1 (the DCT-III of their coefficients); A and B receive the weights
// of the two operands, of which the first h are used.
inline void fold_transposed(Variant v, const StepNodes &s, double g, index h,
                            const fftw_complex *first, const fftw_complex *second, fftw_complex *A,
                            fftw_complex *B) {
  const index n = s.n;
  unfold(v, s, g, first, second, A, B);
  if (h <= kShortSeries) {
    short_series_weights(A, s.x, n, h, s.tmp, A);
    short_series_weights(B, s.x, n, h, s.tmp, B);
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
      fold_rows<V>(u, node<V>(s.x[j]), a, b, first[c][j], second[c][j]);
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
      unfold_rows<V>(u, node<V>(x), g * va, vb, wa[c][j], wb[c][j]);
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

// The step of one record with its variant chosen at run time.
template <bool Transposed>
inline void run_step(Variant v, const StepNodes &s, double g, fftw_complex *A, fftw_complex *B) {
  if constexpr (Transposed)
    step_transposed(v, s, g, A, B);
  else
    step_forward(v, s, g, A, B);
}

}  // namespace plim::fpt
