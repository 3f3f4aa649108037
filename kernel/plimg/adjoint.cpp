// The fast adjoint of a both-domains plan, the transposed steps of the
// transform in the opposite order:
//   1. multiply every sample by the deconvolution factor of its node, in
//      place (the caller's f keeps the products);
//   2. the inner core plan's adjoint at the space nodes divided by sigma_t,
//      onto the frequency grid;
//   3. every coefficient as the window-weighted sum of the grid values in
//      the box of its frequency node.
// A table of the flags that no precomputation has filled gives NaN
// coefficients (and leaves f alone).
#include "plim/core.hpp"
#include "plimg/frequency_window.hpp"
#include "plimg/plimg.hpp"

namespace plim::plimg {

void adjoint(plimg_plan &p) {
  if (!fast_path_ok(p)) return adjoint_direct(p);
  if (!frequency_tables_ready(p)) return fill_nan(p.f_hat, non_negative(p.coefficient_count));
  deconvolve_and_scale(p);
  inner_call(p, core::adjoint);
  ScaledNodes::multiply_back(p);
  gather_coefficients(p, p.inner_f_hat);
}

}  // namespace plim::plimg

extern "C" void plimg_adjoint(plimg_plan *p) { plim::plimg::adjoint(*p); }
