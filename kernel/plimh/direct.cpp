// Direct sums of the sparse plan over the frequencies that sparse_to_full
// names, term by term with one complex exponential each, serial:
//
//   transform  f_j     = sum_i f_hat_i exp(-2 pi i k(i).x_j)
//   adjoint    f_hat_i = sum_j f_j     exp(+2 pi i k(i).x_j)
//
// k_t(i) is digit t (first dimension most significant) of sparse_to_full[i]
// in base Nf = 2^(J+2), less Nf/2. The nodes are act_plan's.
#include <cstring>

#include "plim/window.hpp"
#include "plimh/layout.hpp"
#include "plimh/phase.hpp"
#include "plimh/sparse.hpp"
#include "util/util.hpp"

namespace plim::sparse {
namespace {

// The frequency of one full-grid index, dim coordinates.
struct Frequency {
  double k[3];
};

Frequency decode(std::int64_t idx, std::int64_t Nf, int dim) {
  const std::int64_t half = Nf / 2;
  Frequency f{};
  if (dim == 2) {
    f.k[0] = static_cast<double>(idx / Nf - half);
    f.k[1] = static_cast<double>(idx % Nf - half);
  } else {
    f.k[0] = static_cast<double>(idx / (Nf * Nf) - half);
    f.k[1] = static_cast<double>((idx / Nf) % Nf - half);
    f.k[2] = static_cast<double>(idx % Nf - half);
  }
  return f;
}

// sum_t k_t x_jt
inline double dot(const Frequency &f, const double *xj, int dim) {
  double s = f.k[0] * xj[0] + f.k[1] * xj[1];
  if (dim == 3) s += f.k[2] * xj[2];
  return s;
}

void clear(fftw_complex *v, std::int64_t count) {
  if (count > 0) std::memset(v, 0, sizeof(fftw_complex) * static_cast<std::size_t>(count));
}

// fn(i, k(i)) for every coefficient, in order.
template <class Fn>
void for_each_coefficient(const plimh_plan &p, Fn fn) {
  const int dim = dims(p.d);
  const std::int64_t Nf = exp2i(p.J + 2);
  for (std::int64_t i = 0; i < p.coefficient_count; ++i)
    fn(i, decode(p.sparse_to_full[i], Nf, dim));
}

}  // namespace

void trafo_direct(plimh_plan &p) {
  clear(p.f, p.node_count);
  if (p.coefficient_count <= 0 || p.node_count <= 0) return;
  const int dim = dims(p.d);
  const double *x = p.act_plan->x;
  for_each_coefficient(p, [&](std::int64_t i, const Frequency &k) {
    for (std::int64_t j = 0; j < p.node_count; ++j)
      add_product(p.f[j], p.f_hat[i], expi(-window::kTwoPi * dot(k, x + j * dim, dim)));
  });
}

void adjoint_direct(plimh_plan &p) {
  clear(p.f_hat, p.coefficient_count);
  if (p.coefficient_count <= 0 || p.node_count <= 0) return;
  const int dim = dims(p.d);
  const double *x = p.act_plan->x;
  for_each_coefficient(p, [&](std::int64_t i, const Frequency &k) {
    for (std::int64_t j = 0; j < p.node_count; ++j)
      add_product(p.f_hat[i], p.f[j], expi(window::kTwoPi * dot(k, x + j * dim, dim)));
  });
}

}  // namespace plim::sparse

extern "C" {
void plimh_trafo_direct(plimh_plan *p) { plim::sparse::trafo_direct(*p); }
void plimh_adjoint_direct(plimh_plan *p) { plim::sparse::adjoint_direct(*p); }
}
