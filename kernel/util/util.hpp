// Internal interface of the utilities. The exported C functions are thin
// wrappers around these; the rest of the library calls these, never the
// exported symbols, so that a host cannot interpose them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "plim.h"

namespace plim {

// Allocation through the hooks (plim_malloc / plim_free semantics).
void *alloc(std::size_t n);
void release(void *p);
// The same for a pointer held in a variable or a record field, which is
// then set to null: a released record keeps no dangling pointer, so it can
// be released again or set up anew, and a call on it finds its arrays gone
// instead of reading freed memory. (Chosen over release(void *) for every
// typed pointer that names an object.)
template <class T>
inline void release(T *&p) {
  release(const_cast<void *>(static_cast<const void *>(p)));
  p = nullptr;
}
[[noreturn]] void die(const char *msg);
[[noreturn]] void assertion_failed(const char *expr, int line, const char *file);

// count elements of T; a count whose byte size overflows asks for SIZE_MAX
// bytes, which no allocator serves, instead of a wrapped-around small block.
template <class T>
inline T *alloc_array(std::int64_t count) {
  const std::size_t c = static_cast<std::size_t>(count > 0 ? count : 0);
  const std::size_t bytes = c > SIZE_MAX / sizeof(T) ? SIZE_MAX : c * sizeof(T);
  return static_cast<T *>(alloc(bytes));
}

// Fires in every build type.
#define PLIM_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::plim::assertion_failed(#expr, __LINE__, __FILE__))

// Integer helpers and run-time queries.
std::int32_t exp2i(std::int32_t k);
std::int64_t log2i(std::int64_t m);
std::int64_t next_power_of_2(std::int64_t x);
void next_power_of_2_exp(std::int64_t N, std::int64_t *N2, std::int64_t *t);
void next_power_of_2_exp_int(int N, int *N2, int *t);
double float_property(int code);
double prod_real(const double *x, std::int64_t n);
std::int64_t num_threads();
// The team for a parallel region of `work` units: one thread when there is
// less than twice `grain` of it, else the whole default team. A small
// region runs on one thread instead of waking (and, on a busy machine,
// waiting for) a large team; no region takes a part of the team, which
// would make the runtime end threads and start them again.
int team_for(std::int64_t work, std::int64_t grain);
// Whether team_for sizes teams by their work; internal tests switch it off
// to run small plans on whole teams.
bool teams_by_work();
void set_teams_by_work(bool on);
double clock_seconds();
std::int64_t m2K(std::int64_t m);

// Special functions.
double bessel_i0(double x);
double bsplines(std::int64_t k, double x);
double sinc(double x);
double lambda(double z, double eps);
double lambda2(double mu, double nu);

// Random test data from the C runtime's generator (plim_vrand_*).
void vrand_unit_complex(fftw_complex *x, std::int64_t n);
void vrand_shifted_unit_double(double *x, std::int64_t n);

// Parallel stable radix sorts of (key, node) records.
// grain: records a thread sorts at least (0: the sorts' own, 2^14).
void sort_lsdf(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, std::int64_t rhigh,
               std::int64_t grain = 0);
void sort_msdf(std::int64_t n, node_index_pair *keys0, node_index_pair *keys1, std::int64_t rhigh);

}  // namespace plim
