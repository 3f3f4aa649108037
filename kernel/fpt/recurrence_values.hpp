// Values of the shifted recurrences at many nodes at once, as the
// precomputation tabulates them:
//   Q^c_0 = 1,  Q^c_1 = alpha_{c+1} x + beta_{c+1},
//   Q^c_j = (alpha_{c+j} x + beta_{c+j}) Q^c_{j-1} + gamma_{c+j} Q^c_{j-2},
// with window pointers (entry j is the coefficient of index c + j). The
// forward recurrence runs over all nodes per degree, so that the nodes
// fill the processor's vectors.
#pragma once

#include <cstdint>

namespace plim::fpt {

// lo = Q^c_{k-1}, hi = Q^c_k at x[0..n), k >= 1 (n values each).
void recurrence_pair(const double *x, std::int64_t n, int k, const double *alpha,
                     const double *beta, const double *gamma, double *lo, double *hi);

// The largest |v_i| of two arrays of n values, or +infinity where one is
// not a number, so that such values count as exceeding any threshold.
double largest_magnitude(const double *a, const double *b, std::int64_t n);

}  // namespace plim::fpt
