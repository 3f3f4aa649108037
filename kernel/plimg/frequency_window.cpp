// The element-wise passes of the both-domains fast calls, each in parallel
// and each element formed alone, so the results do not depend on the
// thread count: the deconvolution of the samples, the scaling of the space
// nodes, and the NaN that marks a table no precomputation has filled.
#include "plimg/frequency_window.hpp"

#include <limits>

#include "plim/teams.hpp"
#include "plimg/deconvolution.hpp"

namespace plim::plimg {

namespace {

// Over every space node j, in parallel: first x_j scaled (divided by sigma,
// or multiplied back), then f_j multiplied by factor(j), or the other way
// round.
template <int D, class Factor>
void nodes_and_samples(plimg_plan &p, bool scale_first, bool back, int64_t grain,
                       const Factor &factor) {
  const int64_t M = non_negative(p.node_count), d = D > 0 ? D : dims(p);
  const double *sigma = p.sigma;
  double *x = p.x;
  fftw_complex *f = p.f;
  auto scale = [&](int64_t j) {
    for (int64_t t = 0; t < d; ++t) {
      double &v = x[j * d + t];
      v = back ? v * sigma[t] : v / sigma[t];
    }
  };
#pragma omp parallel for schedule(static) num_threads(team_for(M, grain))
  for (int64_t j = 0; j < M; ++j) {
    if (scale_first) scale(j);
    const double c = factor(j);
    f[j][0] *= c;
    f[j][1] *= c;
    if (!scale_first) scale(j);
  }
}

// The factors from the table when the precomputation has made it, else
// from the unscaled coordinates.
template <int D>
void nodes_and_samples(plimg_plan &p, bool scale_first, bool back) {
  if ((p.flags & PRE_PHI_HUT) && p.phi_hut_inv) {
    const double *table = p.phi_hut_inv;
    return nodes_and_samples<D>(p, scale_first, back, core::kElementsPerThread,
                                [table](int64_t j) { return table[j]; });
  }
  const DeconvolutionFactors factors(p);
  nodes_and_samples<D>(p, scale_first, back, core::kTermsPerThread,
                       [&factors](int64_t j) { return factors.of(j); });
}

void nodes_and_samples(plimg_plan &p, bool scale_first, bool back) {
  if (p.d == 1) return nodes_and_samples<1>(p, scale_first, back);
  if (p.d == 2) return nodes_and_samples<2>(p, scale_first, back);
  if (p.d == 3) return nodes_and_samples<3>(p, scale_first, back);
  nodes_and_samples<0>(p, scale_first, back);
}

}  // namespace

void deconvolve_and_scale(plimg_plan &p) { nodes_and_samples(p, false, false); }
void scale_back_and_deconvolve(plimg_plan &p) { nodes_and_samples(p, true, true); }

namespace {

// x[j d + t] divided by (or multiplied back with) sigma_t; D > 0 fixes d.
template <int D>
void scale_nodes(double *x, const double *sigma, int64_t M, int64_t d, bool back) {
  const int64_t dd = D > 0 ? D : d;
#pragma omp parallel for schedule(static) \
    num_threads(team_for(count_product(M, dd), core::kElementsPerThread))
  for (int64_t j = 0; j < M; ++j)
    for (int64_t t = 0; t < dd; ++t) {
      double &v = x[j * dd + t];
      v = back ? v * sigma[t] : v / sigma[t];
    }
}

}  // namespace

void ScaledNodes::scale(plimg_plan &p, bool back) {
  const int64_t M = non_negative(p.node_count), d = dims(p);
  if (d == 1) return scale_nodes<1>(p.x, p.sigma, M, d, back);
  if (d == 2) return scale_nodes<2>(p.x, p.sigma, M, d, back);
  if (d == 3) return scale_nodes<3>(p.x, p.sigma, M, d, back);
  scale_nodes<0>(p.x, p.sigma, M, d, back);
}

void fill_nan(double *a, int64_t count) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
#pragma omp parallel for schedule(static) num_threads(team_for(count, core::kElementsPerThread))
  for (int64_t i = 0; i < count; ++i) a[i] = nan;
}

void fill_nan(fftw_complex *a, int64_t count) { fill_nan(&a[0][0], count_product(count, 2)); }

}  // namespace plim::plimg
