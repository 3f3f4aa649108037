// Shared test helpers: an allocation-counting hook, random data, a naive
// long-double reference for the core sums, and error measures.
#pragma once

#include <atomic>
#include <climits>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "plim.h"

namespace plimtest {

// Installs counting allocation hooks for its lifetime. Blocks are 32-byte
// aligned, as the library requires of a replacement allocator.
class AllocCounter {
 public:
  AllocCounter();
  ~AllocCounter();
  AllocCounter(const AllocCounter &) = delete;
  AllocCounter &operator=(const AllocCounter &) = delete;
  long allocations() const { return allocs_.load(); }
  long frees() const { return frees_.load(); }
  long outstanding() const { return allocs_.load() - frees_.load(); }
  std::size_t last_request() const { return last_.load(); }
  void reset() {
    allocs_ = 0;
    frees_ = 0;
  }

 private:
  static void *hook_malloc(std::size_t n);
  static void hook_free(void *p);
  static std::atomic<long> allocs_, frees_;
  static std::atomic<std::size_t> last_;
  void *(*saved_malloc_)(std::size_t);
  void (*saved_free_)(void *);
};

// Installs allocation hooks for its lifetime that return null for the
// requests numbered serve .. end-1 (counted from 0 in the order made) and
// serve the others (serve < 0: serve all), counting the blocks served,
// refused and still live; for walking a set-up through every allocation
// that can fail. Blocks are 32-byte aligned.
class FailingAllocator {
 public:
  explicit FailingAllocator(long serve = -1, long end = LONG_MAX);
  ~FailingAllocator();
  FailingAllocator(const FailingAllocator &) = delete;
  FailingAllocator &operator=(const FailingAllocator &) = delete;
  long served() const { return served_.load(); }
  long refused() const { return refused_.load(); }
  long live() const { return live_.load(); }
  // Serve every request from now on (the blocks served so far stay live).
  void serve_all() { limit_ = -1; }

 private:
  static void *hook_malloc(std::size_t n);
  static void hook_free(void *p);
  static std::atomic<long> limit_, end_, requests_, served_, refused_, live_;
  void *(*saved_malloc_)(std::size_t);
  void (*saved_free_)(void *);
};

using cplx = std::complex<double>;
using lcplx = std::complex<long double>;

inline cplx get(const fftw_complex &v) { return {v[0], v[1]}; }
inline void put(fftw_complex &v, cplx c) {
  v[0] = c.real();
  v[1] = c.imag();
}

// Deterministic random data.
class Random {
 public:
  explicit Random(std::uint64_t seed = 12345) : gen_(seed) {}
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(gen_); }
  void nodes(double *x, std::int64_t count) {  // each in [-0.5, 0.5)
    for (std::int64_t i = 0; i < count; ++i) x[i] = uniform(-0.5, 0.5);
  }
  void complex(fftw_complex *v, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
      v[i][0] = uniform(-1, 1);
      v[i][1] = uniform(-1, 1);
    }
  }
  void real(double *v, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) v[i] = uniform(-1, 1);
  }
  std::mt19937_64 &engine() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

// Naive sums over the index set [-N_0/2, N_0/2) x ..., written without the
// library's conventions beyond the storage layout: f_hat row-major with
// frequency k_t at k_t + N_t/2, x node-major. Phases in long double.
std::vector<cplx> naive_trafo(int d, const int *N, std::int64_t M, const double *x,
                              const fftw_complex *f_hat);
std::vector<cplx> naive_adjoint(int d, const int *N, std::int64_t M, const double *x,
                                const fftw_complex *f);

// ||a - b||_2 / ||b||_2 (b the reference; ||a||_2 where b is zero).
double rel_l2(const fftw_complex *a, const std::vector<cplx> &b);
double rel_l2(const fftw_complex *a, const fftw_complex *b, std::int64_t n);
double rel_l2(const std::vector<cplx> &a, const std::vector<cplx> &b);
// sum conj(a_k) b_k
cplx inner(const fftw_complex *a, const fftw_complex *b, std::int64_t n);
cplx inner(const std::vector<cplx> &a, const std::vector<cplx> &b);

}  // namespace plimtest
