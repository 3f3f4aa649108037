// The fast adjoint of a both-domains plan, the transposed steps of the
// transform in the opposite order:
//   1. multiply every sample by the deconvolution factor of its node, in
//      place (the caller's f keeps the products);
//   2. the inner core plan's adjoint at the space nodes divided by sigma_t,
//      onto the frequency grid;
//   3. every coefficient as the window-weighted sum of the grid values in
//      the box of its frequency node.
#include <cstring>

#include "plim/core.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {
namespace {

template <int D, class Source>
void gather(plimg_plan &p, const Source &src, const fftw_complex *g) {
  const int64_t count = non_negative(p.coefficient_count);
  Box<D> box(p);
  for (int64_t k = 0; k < count; ++k) {
    box.set(src, k);
    double re = 0.0, im = 0.0;
    box.points([&](int64_t i, double w) {
      re += w * g[i][0];
      im += w * g[i][1];
    });
    p.f_hat[k][0] = re;
    p.f_hat[k][1] = im;
  }
}

void gather_full_table(plimg_plan &p, const fftw_complex *g) {
  const int64_t count = non_negative(p.coefficient_count);
  const int64_t L = core::full_length(p.d, p.m);
  for (int64_t k = 0; k < count; ++k) {
    const double *psi = p.psi + k * L;
    const int32_t *index = p.psi_grid_index + k * L;
    double re = 0.0, im = 0.0;
    for (int64_t e = 0; e < L; ++e) {
      re += psi[e] * g[index[e]][0];
      im += psi[e] * g[index[e]][1];
    }
    p.f_hat[k][0] = re;
    p.f_hat[k][1] = im;
  }
}

template <int D>
void gather_coefficients(plimg_plan &p, const fftw_complex *g) {
  const std::uint32_t s = strategy(p);
  if (s == PRE_FULL_PSI) return gather_full_table(p, g);
  with_source(p, s, [&](const auto &src) { gather<D>(p, src, g); });
}

}  // namespace

void adjoint(plimg_plan &p) {
  if (!fast_path_ok(p)) return adjoint_direct(p);
  deconvolve_samples(p);
  {
    ScaledNodes scaled(p);
    p.inner_plan->f = p.f;
    core::adjoint(*p.inner_plan);
  }
  with_dimension(p.d, [&](auto D) { gather_coefficients<decltype(D)::value>(p, p.inner_f_hat); });
}

}  // namespace plim::plimg

extern "C" void plimg_adjoint(plimg_plan *p) { plim::plimg::adjoint(*p); }
