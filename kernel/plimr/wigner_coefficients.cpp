// Wigner-d recurrence coefficients in the degree, extended below the start
// degree M = max(|m1|, |m2|) so that one recurrence begun at degree 0 builds
// the start function cos^a(theta/2) sin^b(theta/2), as a polynomial in
// cos(theta) (after taking out one sin(theta) when m1 + m2 is odd), before
// the three-term recurrence of the Wigner-d functions takes over. Every
// quotient is formed in double from integer operands, exactly as written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "plim.h"
#include "plimr/wigner.hpp"
#include "util/util.hpp"

namespace plim::wigner {
namespace {

using i64 = std::int64_t;

struct Orders {
  i64 M, m;
};

Orders orders(i64 m1, i64 m2) {
  const i64 a1 = std::llabs(m1), a2 = std::llabs(m2);
  return {a1 > a2 ? a1 : a2, a1 < a2 ? a1 : a2};
}

constexpr double sgn(i64 v) { return v >= 0 ? 1.0 : -1.0; }
constexpr bool odd(i64 v) { return v % 2 != 0; }

// p / q of integers, in double.
inline double q(i64 num, i64 den) { return static_cast<double>(num) / static_cast<double>(den); }

}  // namespace

double alpha(int m1_, int m2_, int j_) {
  const i64 m1 = m1_, m2 = m2_, j = j_;
  const Orders o = orders(m1, m2);
  if (j < 0) return 0.0;
  if (j == 0) {
    if (m1 == 0 && m2 == 0) return 1.0;
    if (m1 == m2) return 0.5;
    if (odd(m1 + m2)) return 0.0;
    return -0.5;
  }
  if (j < o.M - o.m) return odd(j) ? 0.5 : -0.5;
  if (j < o.M) return sgn(m1) * sgn(m2) * 0.5;
  return std::sqrt(q(2 * j + 1, m2 + j + 1) * q(j + 1, j + 1 - m2) * q(j + 1, j + 1 - m1) *
                   q(2 * j + 1, m1 + j + 1));
}

double beta(int m1_, int m2_, int j_) {
  const i64 m1 = m1_, m2 = m2_, j = j_;
  const Orders o = orders(m1, m2);
  if (j < 0) return 0.0;
  if (j < o.M) return 0.5;
  if (m1 == 0 || m2 == 0) return 0.0;
  const i64 a1 = std::llabs(m1), a2 = std::llabs(m2);
  return -sgn(m1) * sgn(m2) * std::sqrt(static_cast<double>(a1 * a2)) / static_cast<double>(j) *
         std::sqrt(q(2 * j + 1, m2 + j + 1) * q(a1, j + 1 - m1) * q(2 * j + 1, m1 + j + 1) *
                   q(a2, j + 1 - m2));
}

double gamma(int m1_, int m2_, int j_) {
  const i64 m1 = m1_, m2 = m2_, j = j_;
  const Orders o = orders(m1, m2);
  if (j > o.M)
    return -q(j + 1, j) * std::sqrt(q(m2 + j, m2 + j + 1) * q(j - m1, j - m1 + 1) *
                                    q(m1 + j, m1 + j + 1) * q(j - m2, j - m2 + 1));
  if (j == -1) {
    // +-sqrt of the binomial coefficient (2M choose |m1 - m2|).
    const double s = (m2 >= m1 && odd(m1 + m2)) ? -1.0 : 1.0;
    return s * lambda2(static_cast<double>(std::llabs(m2 - m1)),
                       static_cast<double>(std::llabs(m1 + m2)));
  }
  return 0.0;
}

void row(Coefficient c, double *row, int N, int m1, int m2) {
  for (i64 j = -1; j <= N; ++j) row[j + 1] = c(m1, m2, static_cast<int>(j));
}

void matrix(Coefficient c, double *rows, int N, int m2) {
  if (N < 0) return;
  const i64 width = i64{N} + 2;
  for (i64 m1 = -i64{N}; m1 <= N; ++m1) row(c, rows + (m1 + N) * width, N, int(m1), m2);
}

void all(Coefficient c, double *rows, int N) {
  if (N < 0) return;
  const i64 matrix_size = (2 * i64{N} + 1) * (i64{N} + 2);
  for (i64 m2 = -i64{N}; m2 <= N; ++m2) matrix(c, rows + (m2 + N) * matrix_size, N, int(m2));
}

}  // namespace plim::wigner

using plim::wigner::alpha;
using plim::wigner::beta;
using plim::wigner::gamma;

extern "C" {
double SO3_alpha(int m1, int m2, int j) { return alpha(m1, m2, j); }
double SO3_beta(int m1, int m2, int j) { return beta(m1, m2, j); }
double SO3_gamma(int m1, int m2, int j) { return gamma(m1, m2, j); }

void SO3_alpha_row(double *row, int N, int m1, int m2) { plim::wigner::row(alpha, row, N, m1, m2); }
void SO3_beta_row(double *row, int N, int m1, int m2) { plim::wigner::row(beta, row, N, m1, m2); }
void SO3_gamma_row(double *row, int N, int m1, int m2) { plim::wigner::row(gamma, row, N, m1, m2); }

void SO3_alpha_matrix(double *rows, int N, int m2) { plim::wigner::matrix(alpha, rows, N, m2); }
void SO3_beta_matrix(double *rows, int N, int m2) { plim::wigner::matrix(beta, rows, N, m2); }
void SO3_gamma_matrix(double *rows, int N, int m2) { plim::wigner::matrix(gamma, rows, N, m2); }

// The alpha table reports every entry as it stores it.
void SO3_alpha_all(double *rows, int N) {
  plim::wigner::all(alpha, rows, N);
  if (N < 0) return;
  std::int64_t pos = 0;
  for (int m2 = -N; m2 <= N; ++m2)
    for (int m1 = -N; m1 <= N; ++m1)
      for (int j = -1; j <= N; ++j)
        std::printf("alpha_all_%d^[%d,%d]=%f\n", j, m1, m2, rows[pos++]);
}
void SO3_beta_all(double *rows, int N) { plim::wigner::all(beta, rows, N); }
void SO3_gamma_all(double *rows, int N) { plim::wigner::all(gamma, rows, N); }
}
