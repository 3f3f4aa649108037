// Direct sums of the sparse plan over the frequencies that sparse_to_full
// names, term by term with one complex exponential each, serial:
//
//   transform  f_j     = sum_i f_hat_i exp(-2 pi i k(i).x_j)
//   adjoint    f_hat_i = sum_j f_j     exp(+2 pi i k(i).x_j)
//
// k_t(i) is digit t (first dimension most significant) of sparse_to_full[i]
// in base Nf = 2^(J+2), less Nf/2. The nodes are act_plan's.
#include <complex>
#include <cstring>

#include "plim/window.hpp"
#include "plimh/blocks.hpp"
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

// Coefficients in the outer loop, nodes in the inner one: the transform
// adds f_hat_i exp(-2 pi i k(i).x_j) into f_j, the adjoint
// f_j exp(+2 pi i k(i).x_j) into f_hat_i. Each clears its output first.
template <bool Adjoint>
void direct_sum(plimh_plan &p) {
  if (!direct_ready(p)) return;
  if constexpr (Adjoint)
    clear(p.f_hat, p.coefficient_count);
  else
    clear(p.f, p.node_count);
  if (p.coefficient_count <= 0 || p.node_count <= 0) return;
  const int dim = dims(p.d);
  const std::int64_t Nf = exp2i(p.J + 2);
  const double *x = p.act_plan->x;
  const double scale = Adjoint ? window::kTwoPi : -window::kTwoPi;
  for (std::int64_t i = 0; i < p.coefficient_count; ++i) {
    const Frequency k = decode(p.sparse_to_full[i], Nf, dim);
    for (std::int64_t j = 0; j < p.node_count; ++j) {
      const std::complex<double> e = expi(scale * dot(k, x + j * dim, dim));
      if constexpr (Adjoint)
        add_product(p.f_hat[i], p.f[j], e);
      else
        add_product(p.f[j], p.f_hat[i], e);
    }
  }
}

}  // namespace

void trafo_direct(plimh_plan &p) { direct_sum<false>(p); }
void adjoint_direct(plimh_plan &p) { direct_sum<true>(p); }

}  // namespace plim::sparse

extern "C" {
void plimh_trafo_direct(plimh_plan *p) { plim::sparse::trafo_direct(*p); }
void plimh_adjoint_direct(plimh_plan *p) { plim::sparse::adjoint_direct(*p); }
}
