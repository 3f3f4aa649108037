// Internal interface of the Wigner-d recurrence coefficients. The exported
// C functions are thin wrappers; the SO(3) set-up calls the row forms here.
#pragma once

#include <cstdint>

namespace plim::wigner {

// Coefficients of P_{j+1} = (alpha_j x + beta_j) P_j + gamma_j P_{j-1} for
// the pair (m1, m2), j any integer.
double alpha(int m1, int m2, int j);
double beta(int m1, int m2, int j);
double gamma(int m1, int m2, int j);

using Coefficient = double (*)(int, int, int);

// Row of the pair (m1, m2) for degrees j = -1..N at positions j+1; nothing
// for N < -1.
void row(Coefficient c, double *row, int N, int m1, int m2);

// Rows m1 = -N..N of one m2, and the matrices m2 = -N..N; nothing for N < 0.
void matrix(Coefficient c, double *rows, int N, int m2);
void all(Coefficient c, double *rows, int N);

// The Wigner-d function of degree max(|m1|, |m2|), times sqrt((2M+1)/2).
double start(int m1, int m2, double theta);

}  // namespace plim::wigner
