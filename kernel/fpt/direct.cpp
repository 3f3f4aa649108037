// Direct polynomial transforms by Clenshaw summation.
#include "fpt/fpt.hpp"

namespace plim::fpt {

void trafo_direct(fpt_plan_set &, int, const fftw_complex *, fftw_complex *, int, std::uint32_t) {}
void transposed_direct(fpt_plan_set &, int, fftw_complex *, const fftw_complex *, int,
                       std::uint32_t) {}

}  // namespace plim::fpt

extern "C" void fpt_trafo_direct(fpt_plan_set *set, int m, const fftw_complex *x, fftw_complex *y,
                                 int k_end, uint32_t flags) {
  plim::fpt::trafo_direct(*set, m, x, y, k_end, flags);
}

extern "C" void fpt_transposed_direct(fpt_plan_set *set, int m, fftw_complex *x,
                                      const fftw_complex *y, int k_end, uint32_t flags) {
  plim::fpt::transposed_direct(*set, m, x, y, k_end, flags);
}
