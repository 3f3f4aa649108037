// Set-up of a both-domains plan: every form stores its arguments, then the
// common step sizes the frequency grid, allocates what the flags ask for
// and sets up the inner core plan that evaluates the grid at the scaled
// space nodes. Nothing is validated.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "plim/core.hpp"
#include "plim/small_buffer.hpp"
#include "plim/teams.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {
namespace {

void header_trafo(void *plan) { trafo(*static_cast<plimg_plan *>(plan)); }
void header_adjoint(void *plan) { adjoint(*static_cast<plimg_plan *>(plan)); }

constexpr int kDefaultCutOff = 8;

// A double converted to int as by truncation toward zero; NaN gives 0 and a
// value beyond the 32-bit range its nearer end (sizes made from a zero or
// huge argument, which the plan takes as they come).
int64_t to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int64_t>(v);
}

// v raised to the next even number, kept within the 32-bit range.
int32_t even(int64_t v) {
  if (v % 2 != 0) ++v;
  return static_cast<int32_t>(v > INT32_MAX - 1 ? INT32_MAX - 1 : v);
}

// The inner FFT length: the next even length >= v whose prime factors are
// at most 7, where the FFT is fast (a length with a large prime factor, as
// ceil(aN1 sigma) often has, takes several times as long), and in which 3
// divides at most kMaxThrees times: the estimated plans of lengths with
// 3^7 or more ran 1.2 to 1.7 times as long as the next length without and
// took two to four times as long to plan, at 1 and 8 threads (the default
// 1-d plans of N = 2^19 .. 2^21 meet 2 3^10 5, 2^2 3^10 5, 2^3 3^10 5).
// Where no such length fits in 32 bits, v raised to even.
constexpr int kMaxThrees = 6;
int32_t fft_length(int64_t v) {
  if (v < 2) v = 2;
  for (int64_t c = v + v % 2; c <= INT32_MAX - 1; c += 2) {
    int64_t r = c;
    int threes = 0;
    for (int64_t f : {2, 3, 5, 7})
      while (r % f == 0) {
        r /= f;
        threes += f == 3;
      }
    if (r == 1 && threes <= kMaxThrees) return static_cast<int32_t>(c);
  }
  return even(v);
}

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
}

int32_t *copy_sizes(const int *src, int64_t d) {
  int32_t *dst = alloc_array<int32_t>(d);
  for (int64_t t = 0; t < d; ++t) dst[t] = src[t];
  return dst;
}

void store(plimg_plan &p, int d, int coefficient_count, int node_count, int m, unsigned flags) {
  p.d = d;
  p.coefficient_count = coefficient_count;
  p.node_count = node_count;
  p.m = m;
  // The tables share psi: keep the one the transforms would use.
  p.flags = (flags & ~kTableBits) | table_bit(flags);
}

// The common step, in the order in which the fields depend on each other.
void init_help(plimg_plan &p, int inner_m, unsigned inner_word) {
  const int64_t d = dims(p), M = non_negative(p.node_count);
  const int64_t count = non_negative(p.coefficient_count), m = p.m;
  const int64_t window_m = cut_off(p);

  core::SmallBuffer<int, 16> inner_n(d);
  p.aN1 = alloc_array<int32_t>(d);
  p.a = alloc_array<double>(d);
  p.sigma = alloc_array<double>(d);
  p.n = p.N1;
  int64_t total = 1;
  for (int64_t t = 0; t < d; ++t) {
    const double N1t = static_cast<double>(p.N1[t]);
    p.a[t] = static_cast<double>(m + m) / N1t + 1.0;
    p.aN1[t] = even(to_int(p.a[t] * N1t));
    total = core::signed_product(total, p.aN1[t]);
    p.sigma[t] = N1t / static_cast<double>(p.N[t]);
    inner_n[t] = fft_length(to_int(std::ceil(static_cast<double>(p.aN1[t]) * p.sigma[t])));
  }
  p.aN1_total = clamp32(total);

  p.b = alloc_array<double>(d);
  for (int64_t t = 0; t < d; ++t) p.b[t] = (2.0 - 1.0 / p.sigma[t]) * window::kPi;

  if (p.flags & MALLOC_X) p.x = alloc_array<double>(core::count_product(d, M));
  if (p.flags & MALLOC_F) p.f = alloc_array<fftw_complex>(M);
  if (p.flags & MALLOC_V) p.v = alloc_array<double>(core::count_product(d, count));
  if (p.flags & MALLOC_F_HAT) p.f_hat = alloc_array<fftw_complex>(count);

  p.psi = nullptr;
  p.psi_count = nullptr;
  p.psi_grid_index = nullptr;
  p.phi_hut_inv = nullptr;  // made by the first precomputation
  const int64_t width = box_width(p);
  switch (table_bit(p.flags)) {
    case PRE_LIN_PSI: {
      p.K = clamp32((window_m + 1) * 1024);
      const int64_t entries = core::count_product(non_negative(int64_t{p.K} + 1), d);
      p.psi = alloc_array<double>(entries);
      fill_nan(p.psi, entries);
      break;
    }
    case PRE_PSI: {
      const int64_t entries = core::count_product(core::count_product(d, count), width);
      p.psi = alloc_array<double>(entries);
      fill_nan(p.psi, entries);
      break;
    }
    case PRE_FULL_PSI: {
      const int64_t entries = core::count_product(core::full_length(p.d, window_m), count);
      p.psi = alloc_array<double>(entries);
      p.psi_count = alloc_array<int32_t>(count);
      p.psi_grid_index = alloc_array<int32_t>(entries);
      fill_nan(p.psi, entries);
      // A transform run before the precomputation then reads grid point 0.
      int32_t *index = p.psi_grid_index;
#pragma omp parallel for schedule(static) num_threads(team_for(entries, core::kElementsPerThread))
      for (int64_t e = 0; e < entries; ++e) index[e] = 0;
      for (int64_t k = 0; k < count; ++k) p.psi_count[k] = 0;
      break;
    }
    default:
      break;
  }

  // The inner plan: its record from plim_malloc, cleared so that no field
  // its set-up leaves alone holds garbage, with the frequency nodes' order
  // behind it.
  InnerRecord *inner = alloc_array<InnerRecord>(1);
  std::memset(static_cast<void *>(inner), 0, sizeof(InnerRecord));
  p.inner_plan = &inner->plan;
  core::init_guru(*p.inner_plan, p.d, p.aN1, static_cast<int>(p.node_count), inner_n.data(),
                  inner_m, 0, inner_word, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  p.inner_plan->x = p.x;
  p.inner_plan->f = p.f;
  p.inner_f_hat = p.inner_plan->f_hat;

  p.trafo_fn = header_trafo;
  p.adjoint_fn = header_adjoint;
}

}  // namespace

void init_guru(plimg_plan &p, int d, int coefficient_count, int node_count, const int *N,
               const int *N1, int m, unsigned flags) {
  store(p, d, coefficient_count, node_count, m, flags);
  p.N = copy_sizes(N, dims(p));
  p.N1 = copy_sizes(N1, dims(p));
  init_help(p, static_cast<int>(cut_off(p)), inner_flags(p.flags));
}

void init(plimg_plan &p, int d, int coefficient_count, int node_count, const int *N) {
  store(p, d, coefficient_count, node_count, kDefaultCutOff, PLIMG_DEFAULT_FLAGS);
  p.N = copy_sizes(N, dims(p));
  // N1 = 1.5 N raised to even: the frequency side oversampled by 1.5.
  p.N1 = alloc_array<int32_t>(dims(p));
  for (int64_t t = 0; t < dims(p); ++t)
    p.N1[t] = even(to_int(std::ceil(1.5 * static_cast<double>(p.N[t]))));
  init_help(p, static_cast<int>(cut_off(p)), inner_flags(p.flags));
}

}  // namespace plim::plimg

extern "C" {
void plimg_init_guru(plimg_plan *p, int d, int coefficient_count, int node_count, int *N, int *N1,
                     int m, unsigned flags) {
  plim::plimg::init_guru(*p, d, coefficient_count, node_count, N, N1, m, flags);
}
void plimg_init(plimg_plan *p, int d, int coefficient_count, int node_count, int *N) {
  plim::plimg::init(*p, d, coefficient_count, node_count, N);
}
void plimg_init_1d(plimg_plan *p, int N, int node_count) {
  const int sizes[] = {N};
  plim::plimg::init(*p, 1, N, node_count, sizes);
}
}
