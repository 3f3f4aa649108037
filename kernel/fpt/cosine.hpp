// The cascade's cosine transforms by one complex DFT of the same length.
// A DCT-II or DCT-III of a complex sequence (real and imaginary parts at
// once) is a reordering, a complex DFT of length n and a pass of twiddle
// factors w_k = e^{-i pi k / (2n)}: with v_j = x_{2j}, v_{n-1-j} =
// x_{2j+1} (j < n/2) and V its DFT,
//   REDFT10  Y_k = w_k V_k + conj(w_k) V_{n-k},  Y_{n-k} = i (w_k V_k -
//            conj(w_k) V_{n-k}),  Y_0 = 2 V_0,  Y_{n/2} = sqrt(2) V_{n/2},
// and REDFT01 is its transpose with entry 0 halved. The FFT library's
// complex DFTs are vectorised, its real cosine transforms are not: for the
// lengths the cascade uses the DFT form costs a third to a half.
#pragma once

#include <fftw3.h>

#include <cstdint>

namespace plim::fpt {

// The DFT plans (forward, out of place, one planner thread) and twiddle
// factors of the lengths 4, 8, ..., n_max, made for one stage of many
// calls and shared by its threads (executing a plan on new arrays is safe
// on several threads at once). The twiddles of length n, w_k for
// k < n/2, lie in a caller's area of values(n_max) complex values, on
// whose alignment the plans are made.
class CosineTables {
 public:
  static std::int64_t values(std::int64_t n_max);
  CosineTables(fftw_complex *area, std::int64_t n_max);
  ~CosineTables();
  CosineTables(const CosineTables &) = delete;
  CosineTables &operator=(const CosineTables &) = delete;

  // The plan and twiddles of length n, or null where there is none (a
  // length outside the tables, a plan the FFT library did not give, or
  // arrays a, b of another alignment than the plans').
  fftw_plan plan(std::int64_t n, const fftw_complex *a, const fftw_complex *b) const;
  const fftw_complex *twiddles(std::int64_t n) const;

 private:
  static constexpr int kLengths = 31;
  fftw_plan plans_[kLengths] = {};
  const fftw_complex *twiddles_[kLengths] = {};
  int alignment_ = 0;
};

// The cosine transform of kind (FFTW_REDFT10 or FFTW_REDFT01) and length n
// from in to out, which may coincide; tmp holds n values apart from both.
// The DFT runs from tmp to out (DCT-II) or from out to tmp (DCT-III).
// By the tables where they serve n (every length but 8, whose real
// transform the FFT library has in closed form), else by the real plan
// r2r of the set (run_dct).
void cosine_transform(const CosineTables *tables, fftw_plan r2r, fftw_r2r_kind kind, std::int64_t n,
                      const fftw_complex *in, fftw_complex *out, fftw_complex *tmp);

}  // namespace plim::fpt
