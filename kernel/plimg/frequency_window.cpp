// The element-wise passes of the both-domains fast calls, each in parallel
// and each element formed alone, so the results do not depend on the
// thread count: the deconvolution of the samples, the scaling of the space
// nodes, and the NaN that marks a table no precomputation has filled.
#include "plimg/frequency_window.hpp"

#include <limits>

#include "plim/teams.hpp"

namespace plim::plimg {

void deconvolve_samples(plimg_plan &p) {
  const int64_t M = non_negative(p.node_count);
  const double *table = (p.flags & PRE_PHI_HUT) ? p.phi_hut_inv : nullptr;
  fftw_complex *f = p.f;
  const int64_t grain = table ? core::kElementsPerThread : core::kTermsPerThread;
#pragma omp parallel for schedule(static) num_threads(team_for(M, grain))
  for (int64_t j = 0; j < M; ++j) {
    const double c = table ? table[j] : deconvolution_factor(p, j);
    f[j][0] *= c;
    f[j][1] *= c;
  }
}

void ScaledNodes::scale(plimg_plan &p, bool back) {
  const int64_t M = non_negative(p.node_count), d = dims(p);
  double *x = p.x;
  const double *sigma = p.sigma;
  const int64_t n = count_product(M, d);
#pragma omp parallel for schedule(static) num_threads(team_for(n, core::kElementsPerThread))
  for (int64_t i = 0; i < n; ++i) {
    const double s = sigma[i % d];
    x[i] = back ? x[i] * s : x[i] / s;
  }
}

void fill_nan(double *a, int64_t count) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
#pragma omp parallel for schedule(static) num_threads(team_for(count, core::kElementsPerThread))
  for (int64_t i = 0; i < count; ++i) a[i] = nan;
}

void fill_nan(fftw_complex *a, int64_t count) { fill_nan(&a[0][0], count_product(count, 2)); }

}  // namespace plim::plimg
