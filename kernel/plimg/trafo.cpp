// The fast transform of a both-domains plan:
//   1. spread every coefficient f_hat_k with the window of its frequency
//      node onto the frequency grid (the inner plan's coefficients);
//   2. evaluate the grid at the space nodes divided by sigma_t with the
//      inner core plan;
//   3. multiply every sample by the deconvolution factor of its node.
#include <cstring>

#include "plim/core.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {
namespace {

template <int D, class Source>
void spread(const plimg_plan &p, const Source &src, fftw_complex *g) {
  const int64_t count = non_negative(p.coefficient_count);
  Box<D> box(p);
  for (int64_t k = 0; k < count; ++k) {
    box.set(src, k);
    const double re = p.f_hat[k][0], im = p.f_hat[k][1];
    box.points([&](int64_t i, double w) {
      g[i][0] += w * re;
      g[i][1] += w * im;
    });
  }
}

void spread_full_table(const plimg_plan &p, fftw_complex *g) {
  const int64_t count = non_negative(p.coefficient_count);
  const int64_t L = core::full_length(p.d, p.m);
  for (int64_t k = 0; k < count; ++k) {
    const double re = p.f_hat[k][0], im = p.f_hat[k][1];
    const double *psi = p.psi + k * L;
    const int32_t *index = p.psi_grid_index + k * L;
    for (int64_t e = 0; e < L; ++e) {
      g[index[e]][0] += psi[e] * re;
      g[index[e]][1] += psi[e] * im;
    }
  }
}

template <int D>
void spread_coefficients(const plimg_plan &p, fftw_complex *g) {
  const std::uint32_t s = strategy(p);
  if (s == PRE_FULL_PSI) return spread_full_table(p, g);
  with_source(p, s, [&](const auto &src) { spread<D>(p, src, g); });
}

}  // namespace

void trafo(plimg_plan &p) {
  if (!fast_path_ok(p)) return trafo_direct(p);
  fftw_complex *g = p.inner_f_hat;
  const int64_t G = grid_points(p);
  std::memset(static_cast<void *>(g), 0, sizeof(fftw_complex) * static_cast<std::size_t>(G));
  with_dimension(p.d, [&](auto D) { spread_coefficients<decltype(D)::value>(p, g); });
  {
    ScaledNodes scaled(p);
    p.inner_plan->f = p.f;
    core::trafo(*p.inner_plan);
  }
  deconvolve_samples(p);
}

}  // namespace plim::plimg

extern "C" void plimg_trafo(plimg_plan *p) { plim::plimg::trafo(*p); }
