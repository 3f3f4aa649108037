// Test fixtures of the SO(3) plan: an owning wrapper with random rotations
// and data, and the naive triple sums the transforms are checked against,
// written from the definition alone (Wigner-d by Wigner's closed form).
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "plim.h"
#include "plimr/wigner_reference.hpp"
#include "support/support.hpp"

namespace plimtest {

// (N+1)(4(N+1)^2 - 1)/3, counted the slow way.
inline std::int64_t so3_count(int N) {
  std::int64_t c = 0;
  for (int l = 0; l <= N; ++l) c += (2 * l + 1) * (2 * l + 1);
  return c;
}

// Guru parameters; fft_length 0 asks for the default 8N.
struct So3Options {
  unsigned flags = PLIMR_DEFAULT_FLAGS;
  unsigned core_flags = PLIMR_DEFAULT_CORE_FLAGS;
  int cutoff = 6;
  int threshold = 1000;
  int fft_length = 0;
};

inline std::vector<cplx> to_vector(const fftw_complex *v, std::int64_t n) {
  std::vector<cplx> out(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) out[i] = get(v[i]);
  return out;
}

// A vector of complex values as the library's array type.
inline fftw_complex *raw(std::vector<cplx> &v) {
  return reinterpret_cast<fftw_complex *>(v.data());
}

class So3Plan {
 public:
  So3Plan(int N, int M, const So3Options &o = {}) : N_(N), M_(M) {
    plimr_init_guru_advanced(&p, N, M, o.flags, o.core_flags, o.cutoff, o.threshold,
                             o.fft_length > 0 ? o.fft_length : 8 * N);
  }
  ~So3Plan() { plimr_finalize(&p); }
  So3Plan(const So3Plan &) = delete;
  So3Plan &operator=(const So3Plan &) = delete;

  // Rotations: x0, x2 in [-pi, pi), x1 in [0, pi]; random f_hat and f.
  void random(std::uint64_t seed) {
    Random r(seed);
    for (int j = 0; j < M_; ++j) {
      p.x[3 * j] = r.uniform(-M_PI, M_PI);
      p.x[3 * j + 1] = r.uniform(0, M_PI);
      p.x[3 * j + 2] = r.uniform(-M_PI, M_PI);
    }
    r.complex(p.f_hat, so3_count(N_));
    r.complex(p.f, M_);
    plimr_precompute(&p);
  }

  std::vector<cplx> trafo() {
    plimr_trafo(&p);
    return to_vector(p.f, M_);
  }
  std::vector<cplx> adjoint() {
    plimr_adjoint(&p);
    return to_vector(p.f_hat, so3_count(N_));
  }
  void set_f_hat(const std::vector<cplx> &v) {
    for (std::size_t i = 0; i < v.size(); ++i) put(p.f_hat[i], v[i]);
  }
  void set_f(const std::vector<cplx> &v) {
    for (std::size_t i = 0; i < v.size(); ++i) put(p.f[i], v[i]);
  }
  std::vector<cplx> f_hat() const { return to_vector(p.f_hat, so3_count(N_)); }
  std::vector<cplx> f() const { return to_vector(p.f, M_); }

  plimr_plan p{};

 private:
  int N_, M_;
};

// The factor of (l, k, m) under the flags: sqrt((2l+1)/2)/(2 pi) for
// PLIMR_ORTHONORMAL, (-1)^(number of rules) for PLIMR_PHASE_SIGNS.
inline long double so3_factor(unsigned flags, int l, int k, int m) {
  long double s = 1;
  if (flags & PLIMR_ORTHONORMAL) s = std::sqrt((2.0L * l + 1) / 2) / (2 * 3.14159265358979323846L);
  if (flags & PLIMR_PHASE_SIGNS) {
    int rules = 0;
    if (k < 0 && std::abs(k) % 2 == 1) ++rules;
    if (m < 0 && std::abs(m) % 2 == 1) ++rules;
    if (std::abs(k + m) % 2 == 1) ++rules;
    if (rules % 2 == 1) s = -s;
  }
  return s;
}

// f_j = sum_{k,m} e^{-i (k x2 + m x0)} sum_l s f_hat(l,k,m) d^l_{m,k}(x1), and
// its adjoint f_hat(l,k,m) = s sum_j f_j e^{+i (k x2 + m x0)} d^l_{m,k}(x1).
// forward = true fills out with f from in = f_hat, else f_hat from in = f.
inline std::vector<cplx> so3_naive(bool forward, int N, int M, const double *x,
                                   const fftw_complex *in, unsigned flags) {
  std::vector<lcplx> acc(forward ? M : so3_count(N));
  for (int j = 0; j < M; ++j) {
    const long double x0 = x[3 * j], x1 = x[3 * j + 1], x2 = x[3 * j + 2];
    std::int64_t pos = 0;
    for (int k = -N; k <= N; ++k)
      for (int m = -N; m <= N; ++m) {
        const lcplx phase = std::polar(1.0L, -(k * x2 + m * x0));
        for (int l = std::max(std::abs(k), std::abs(m)); l <= N; ++l, ++pos) {
          const long double w = so3_factor(flags, l, k, m) * wigner_d(l, m, k, x1);
          if (forward)
            acc[j] += lcplx(in[pos][0], in[pos][1]) * phase * w;
          else
            acc[pos] += lcplx(in[j][0], in[j][1]) * std::conj(phase) * w;
        }
      }
  }
  std::vector<cplx> out(acc.size());
  for (std::size_t i = 0; i < acc.size(); ++i) out[i] = cplx(acc[i]);
  return out;
}

// ||a - b|| / ||b|| of two sample or coefficient vectors.
inline double rel_error(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return rel_l2(reinterpret_cast<const fftw_complex *>(a.data()), b);
}

}  // namespace plimtest
