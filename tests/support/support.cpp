/*
 * Replaces the plim allocation hooks with counting or failing ones, and computes slow reference
 * sums and error measures to hold results against. The hooks are plain function pointers, so their
 * counters are static: a second object of the same class restarts the counts of the first. Each
 * constructor saves the hooks it finds and its destructor puts them back, so nested objects must
 * end in reverse order. Both naive sums take their frequencies from one shared walk and differ in
 * the sign of the phase.
 */
#include "support/support.hpp"

#include <cmath>
#include <cstdlib>

namespace plimtest {

std::atomic<long> AllocCounter::allocs_{0};
std::atomic<long> AllocCounter::frees_{0};
std::atomic<std::size_t> AllocCounter::last_{0};

AllocCounter::AllocCounter() : saved_malloc_(plim_malloc_hook), saved_free_(plim_free_hook) {
  // Zeroes the counts before the hooks go in, so no request is counted and then lost; last_ keeps
  // its old value.
  reset();
  plim_malloc_hook = &hook_malloc;
  plim_free_hook = &hook_free;
}

AllocCounter::~AllocCounter() {
  plim_malloc_hook = saved_malloc_;
  plim_free_hook = saved_free_;
}

void *AllocCounter::hook_malloc(std::size_t n) {
  ++allocs_;
  last_ = n;
  // aligned_alloc wants a multiple of the alignment, so sizes round up to 32: 0 and 1 give 32, 33
  // gives 64.
  const std::size_t size = ((n ? n : 1) + 31) / 32 * 32;
  return std::aligned_alloc(32, size);
}

void AllocCounter::hook_free(void *p) {
  ++frees_;
  std::free(p);
}

std::atomic<long> FailingAllocator::limit_{-1};
std::atomic<long> FailingAllocator::end_{LONG_MAX};
std::atomic<long> FailingAllocator::requests_{0};
std::atomic<long> FailingAllocator::served_{0};
std::atomic<long> FailingAllocator::refused_{0};
std::atomic<long> FailingAllocator::live_{0};

FailingAllocator::FailingAllocator(long serve, long end)
    : saved_malloc_(plim_malloc_hook), saved_free_(plim_free_hook) {
  limit_ = serve;
  end_ = end;
  requests_ = served_ = refused_ = live_ = 0;
  plim_malloc_hook = &hook_malloc;
  plim_free_hook = &hook_free;
}

FailingAllocator::~FailingAllocator() {
  plim_malloc_hook = saved_malloc_;
  plim_free_hook = saved_free_;
}

void *FailingAllocator::hook_malloc(std::size_t n) {
  // Refused requests use up a number too. With serve 2 and end 4, requests 0 and 1 get blocks, 2
  // and 3 get null, and 4 onwards get blocks again.
  const long i = requests_.fetch_add(1);
  const long limit = limit_.load();
  if (limit >= 0 && i >= limit && i < end_.load()) {
    ++refused_;
    return nullptr;
  }
  ++served_;
  ++live_;
  return std::aligned_alloc(32, ((n ? n : 1) + 31) / 32 * 32);
}

void FailingAllocator::hook_free(void *p) {
  // Freeing null must not lower live_, which counts real blocks only.
  if (!p) return;
  --live_;
  std::free(p);
}

namespace {

// Visits every multi-index of the coefficient array in storage order and
// hands the frequency vector and the storage position to fn.
template <class Fn>
void for_each_frequency(int d, const int *N, Fn fn) {
  std::int64_t total = 1;
  for (int t = 0; t < d; ++t) total *= N[t];
  std::vector<long long> k(static_cast<std::size_t>(d > 0 ? d : 1));
  for (std::int64_t p = 0; p < total; ++p) {
    std::int64_t rest = p;
    // The last dimension varies fastest, so digits are peeled off from the end. For N = {4, 6} and
    // p = 9: 9 % 6 - 3 = 0, then 1 % 4 - 2 = -1, giving k = (-1, 0).
    for (int t = d - 1; t >= 0; --t) {
      k[t] = rest % N[t] - N[t] / 2;
      rest /= N[t];
    }
    fn(k.data(), p);
  }
}

lcplx expi(long double phase) { return {std::cos(phase), std::sin(phase)}; }

}  // namespace

std::vector<cplx> naive_trafo(int d, const int *N, std::int64_t M, const double *x,
                              const fftw_complex *f_hat) {
  const long double two_pi = 6.283185307179586476925286766559L;
  // Frequencies form the outer loop, so every node keeps a long double sum until the end and is
  // rounded to double once.
  std::vector<lcplx> acc(static_cast<std::size_t>(M));
  for_each_frequency(d, N, [&](const long long *k, std::int64_t p) {
    const lcplx c(f_hat[p][0], f_hat[p][1]);
    for (std::int64_t j = 0; j < M; ++j) {
      long double phase = 0;
      for (int t = 0; t < d; ++t) phase += k[t] * static_cast<long double>(x[j * d + t]);
      acc[j] += c * expi(-two_pi * phase);
    }
  });
  std::vector<cplx> out(acc.size());
  for (std::size_t j = 0; j < acc.size(); ++j)
    out[j] = cplx(double(acc[j].real()), double(acc[j].imag()));
  return out;
}

std::vector<cplx> naive_adjoint(int d, const int *N, std::int64_t M, const double *x,
                                const fftw_complex *f) {
  const long double two_pi = 6.283185307179586476925286766559L;
  std::vector<cplx> out;
  for_each_frequency(d, N, [&](const long long *k, std::int64_t) {
    lcplx acc = 0;
    for (std::int64_t j = 0; j < M; ++j) {
      long double phase = 0;
      for (int t = 0; t < d; ++t) phase += k[t] * static_cast<long double>(x[j * d + t]);
      acc += lcplx(f[j][0], f[j][1]) * expi(two_pi * phase);
    }
    // Appending relies on the walk running in storage order: entry p of the result belongs to
    // position p.
    out.emplace_back(double(acc.real()), double(acc.imag()));
  });
  return out;
}

namespace {

inline cplx value(const fftw_complex &v) { return get(v); }
inline cplx value(const cplx &v) { return v; }

// ||a - b||_2 / ||b||_2 over n entries, summed in long double; against a
// zero reference the absolute norm ||a||_2.
template <class A, class B>
double relative_l2(const A *a, const B *b, std::size_t n) {
  long double num = 0, den = 0;
  for (std::size_t i = 0; i < n; ++i) {
    num += std::norm(value(a[i]) - value(b[i]));
    den += std::norm(value(b[i]));
  }
  // A NaN in b makes den > 0 false, yet num is NaN as well, so the result still shows it.
  return double(den > 0 ? std::sqrt(num / den) : std::sqrt(num));
}

}  // namespace

double rel_l2(const fftw_complex *a, const std::vector<cplx> &b) {
  return relative_l2(a, b.data(), b.size());
}

double rel_l2(const fftw_complex *a, const fftw_complex *b, std::int64_t n) {
  return relative_l2(a, b, static_cast<std::size_t>(n));
}

double rel_l2(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  // The length comes from b, so a needs at least as many entries.
  return relative_l2(a.data(), b.data(), b.size());
}

cplx inner(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  lcplx acc = 0;
  // The first argument is conjugated: a = i, b = 1 gives -i.
  for (std::size_t i = 0; i < b.size(); ++i) acc += std::conj(lcplx(a[i])) * lcplx(b[i]);
  return cplx(double(acc.real()), double(acc.imag()));
}

cplx inner(const fftw_complex *a, const fftw_complex *b, std::int64_t n) {
  lcplx acc = 0;
  for (std::int64_t i = 0; i < n; ++i)
    acc += std::conj(lcplx(a[i][0], a[i][1])) * lcplx(b[i][0], b[i][1]);
  return cplx(double(acc.real()), double(acc.imag()));
}

}  // namespace plimtest
