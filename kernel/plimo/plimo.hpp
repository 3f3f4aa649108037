// Internal interface of the transform on the sphere: the Legendre
// recurrence coefficients, the process-wide precomputation and the plan's
// phases. The exported C functions are thin wrappers around these.
#pragma once

#include <cstdint>

#include "plim.h"

namespace plim::plimo {

// Associated Legendre recurrence coefficients (legendre.cpp).
void alpha_row(double *row, int N, int n);
void beta_row(double *row, int N, int n);
void gamma_row(double *row, int N, int n);
void alpha_all(double *table, int N);
void beta_all(double *table, int N);
void gamma_all(double *table, int N);
void eval(const double *x, double *y, int size, int k, const double *a, const double *b,
          const double *c);
int eval_thresh(const double *x, double *y, int size, int k, const double *a, const double *b,
                const double *c, double threshold);

// What the transforms of every plan share, filled once per process by
// precompute() and released by forget(). The transforms only read it, so
// that distinct plans may run at once; precompute and forget write it and
// must not run beside any other spherical call.
struct Wisdom {
  std::uint8_t ready = 0;
  std::uint32_t precompute_flags = 0;
  std::int32_t max_degree = -1;       // power of two covering the degree asked for
  std::int32_t max_degree_log2 = -1;  // its base-2 logarithm
  double *alpha_table = nullptr;      // (max_degree+1)(max_degree+2): rows n = 0..max_degree
  double *beta_table = nullptr;
  double *gamma_table = nullptr;
  // One polynomial transform set, transform n for order n: its precomputed
  // data are read by every thread of every plan, each with a workspace of
  // its own (fpt::Workspace), so that neither its time nor its memory grows
  // with the thread count.
  fpt_plan_set *set = nullptr;
};

extern Wisdom wisdom;

// Bandwidths up to this take the direct forms also in the fast transforms;
// a precomputation of no higher degree makes no polynomial sets.
constexpr std::int32_t kDirectBandwidth = 4;

void precompute(int N, double threshold, unsigned flags, unsigned fpt_flags);
void forget();

// Row n of a table of bound max_degree.
inline const double *table_row(const double *table, std::int64_t n) {
  return table + n * (std::int64_t{wisdom.max_degree} + 2);
}

// The plan (setup.cpp, finalize.cpp, trafo.cpp, adjoint.cpp, direct.cpp).
void init_guru(plimo_plan &p, int N, int M, unsigned flags, unsigned core_flags, int core_cutoff);
void precompute_x(plimo_plan &p);
void trafo(plimo_plan &p);
void adjoint(plimo_plan &p);
void trafo_direct(plimo_plan &p);
void adjoint_direct(plimo_plan &p);
void finalize(plimo_plan &p);

// The plan holds a core plan unless it was set up direct-only, without a
// bandwidth, or with one whose grid length 4N is no 32-bit integer.
constexpr std::int32_t kMaxCoreBandwidth = 536870911;
inline bool has_core_plan(const plimo_plan &p) {
  return !(p.flags & PLIMO_DIRECT_ONLY) && p.N > 0 && p.N <= kMaxCoreBandwidth;
}

}  // namespace plim::plimo
