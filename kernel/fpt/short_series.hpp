// Chebyshev series of few terms at the n Chebyshev nodes x_j of a node
// set, and the transpose: the DCTs of a stabilised step whose operands have
// h << n coefficients, at a cost of n h instead of a transform of length n.
#pragma once

#include <fftw3.h>

#include <cstdint>

namespace plim::fpt {

// Operands of at most this many coefficients take these forms.
constexpr std::int64_t kShortSeries = 32;

// out[j] = 2 sum_{k<h} c_k T_k(x_j), j < n: the DCT-III (REDFT01) of c
// padded with zeros, entry 0 doubled. Real and imaginary parts alike; c
// may lie in out (it is read first). h <= kShortSeries; x are the n nodes
// of a node set (symmetric: x_{n-1-j} = -x_j), n and h even.
void short_series_values(const fftw_complex *c, std::int64_t h, const double *x, std::int64_t n,
                         fftw_complex *out);

// c[k] = 2 sum_{j<n} v_j T_k(x_j), k < h: the first h entries of the
// DCT-II (REDFT10) of v. c may lie in v (it is written last); state holds
// n values of scratch apart from both. The same conditions on h, x and n.
void short_series_weights(const fftw_complex *v, const double *x, std::int64_t n, std::int64_t h,
                          fftw_complex *state, fftw_complex *c);

}  // namespace plim::fpt
