// Direct sums of the cosine and sine transforms, term by term, serial:
//   cosine  f_j = sum_k f_hat_k prod_t cos(2 pi k_t x_{j,t}),  k_t = 0 .. N_t-1
//   sine    f_j = sum_k f_hat_k prod_t sin(2 pi k_t x_{j,t}),  k_t = 1 .. N_t-1
// and their adjoints. Nodes outer, coefficients inner, each output summed
// in that fixed order. In several dimensions the products
// p_{t+1} = p_t trig(k_t w_t), w_t = 2 pi x_{j,t}, run from the first
// dimension whose counter changed, so a term costs one multiplication and
// mostly one trigonometric call.
#pragma once

#include <cmath>
#include <cstring>

#include "plim/small_buffer.hpp"
#include "plimc/trig.hpp"

namespace plim::trig {

// trig(k w) of the kind: cos for the cosine, sin for the sine.
template <class Plan>
inline double wave(double kw) {
  return Kind<Plan>::kOdd ? std::sin(kw) : std::cos(kw);
}

// The term of frequency k at coordinate x in one dimension: cos((k x) 2 pi)
// for the cosine, sin((k 2 pi) x) for the sine.
template <class Plan>
inline double wave_1d(int64_t k, double x) {
  const double kd = static_cast<double>(k);
  return Kind<Plan>::kOdd ? std::sin(kd * window::kTwoPi * x) : std::cos(kd * x * window::kTwoPi);
}

// Visits the coefficient positions of node j in storage order as
// term(position, product of the node's factors).
template <class Plan, class Term>
void for_each_term(const Plan &p, int64_t j, int64_t *k, double *w, double *prod, Term &&term) {
  constexpr int64_t first = Kind<Plan>::kFirst;
  const int64_t d = p.d, count = p.coefficient_count;
  if (d < 1) {
    // No dimension: the one coefficient has the factor 1.
    for (int64_t q = 0; q < count; ++q) term(q, 1.0);
    return;
  }
  if (d == 1) {
    for (int64_t q = 0; q < count; ++q) term(q, wave_1d<Plan>(q + first, p.x[j]));
    return;
  }
  prod[0] = 1.0;
  for (int64_t t = 0; t < d; ++t) {
    w[t] = p.x[j * d + t] * window::kTwoPi;
    k[t] = first;
    prod[t + 1] = first == 0 ? 1.0 : prod[t] * std::sin(w[t]);
  }
  for (int64_t q = 0; q < count; ++q) {
    term(q, prod[d]);
    if (q + 1 == count) break;
    // An odometer: a counter that would reach N_t returns to the first
    // frequency and the counter before it moves on.
    int64_t t = d - 1;
    while (t > 0 && k[t] + 1 == p.N[t]) k[t--] = first;
    ++k[t];
    for (; t < d; ++t) prod[t + 1] = prod[t] * wave<Plan>(static_cast<double>(k[t]) * w[t]);
  }
}

template <class Plan>
void trafo_direct(Plan &p) {
  if (!arrays_present(p)) return;
  const int64_t M = p.node_count, d = dims(p);
  if (M > 0) std::memset(p.f, 0, sizeof(double) * static_cast<std::size_t>(M));
  core::SmallBuffer<int64_t, 16> k(d);
  core::SmallBuffer<double, 16> w(d);
  core::SmallBuffer<double, 17> prod(d + 1);
  for (int64_t j = 0; j < M; ++j) {
    double fj = p.f[j];
    for_each_term(p, j, k.data(), w.data(), prod.data(),
                  [&](int64_t q, double c) { fj = fj + p.f_hat[q] * c; });
    p.f[j] = fj;
  }
}

template <class Plan>
void adjoint_direct(Plan &p) {
  if (!arrays_present(p)) return;
  const int64_t M = p.node_count, d = dims(p), count = p.coefficient_count;
  if (count > 0) std::memset(p.f_hat, 0, sizeof(double) * static_cast<std::size_t>(count));
  core::SmallBuffer<int64_t, 16> k(d);
  core::SmallBuffer<double, 16> w(d);
  core::SmallBuffer<double, 17> prod(d + 1);
  for (int64_t j = 0; j < M; ++j) {
    const double fj = p.f[j];
    for_each_term(p, j, k.data(), w.data(), prod.data(),
                  [&](int64_t q, double c) { p.f_hat[q] = p.f_hat[q] + c * fj; });
  }
}

}  // namespace plim::trig

// The exported direct sums of a family; the fast transforms reach them
// through these instances.
#define PLIM_TRIG_EXPORT_DIRECT(prefix, Plan)                               \
  template void plim::trig::trafo_direct<Plan>(Plan &);                     \
  template void plim::trig::adjoint_direct<Plan>(Plan &);                   \
  extern "C" {                                                              \
  void prefix##_trafo_direct(Plan *p) { plim::trig::trafo_direct(*p); }     \
  void prefix##_adjoint_direct(Plan *p) { plim::trig::adjoint_direct(*p); } \
  }
