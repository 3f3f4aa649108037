// The cosine transforms of the polynomial transform: DCT-II (REDFT10) and
// DCT-III (REDFT01) of one complex array read as two interleaved real
// sequences (real parts and imaginary parts, stride 2, distance 1).
#pragma once

#include <fftw3.h>

#include <cstdint>

namespace plim::fpt {

// Plans the transform of kinds[0] = kinds[1] of length n from in to out
// with the planner flags given (0, FFTW_MEASURE, unless said otherwise),
// inside the library's FFT lock. The
// planner thread count is sized by the 2n points as the core's FFTs are:
// the cascade's transforms are short, and measuring threaded variants of a
// short transform costs far more than it could save. Planning overwrites
// in and out. May return null.
fftw_plan make_dct(const fftw_r2r_kind *kinds, int n, fftw_complex *in, fftw_complex *out,
                   unsigned planner_flags = 0);

// Runs a plan of kind and length n on new arrays (fftw_execute_r2r); a
// null plan is never executed: the defining sums give the same transform.
void run_dct(fftw_plan plan, fftw_r2r_kind kind, std::int64_t n, const fftw_complex *in,
             fftw_complex *out);

}  // namespace plim::fpt
