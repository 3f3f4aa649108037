// The Kaiser-Bessel window of one dimension as a piecewise polynomial, for
// the node kernels (node_kernels.hpp): a node at t = n x - floor(n x) in
// [0, 1) sees its support point i at the distance m - i + t, so the 2m+2
// values of a node are 2m+2 polynomials in t evaluated at one argument,
// side by side in the lanes of a register. Each polynomial covers a quarter
// of the unit interval (node_kernels_table.hpp), fitted by Chebyshev
// interpolation in long double and kept in powers of the centred argument,
// twice: with degree 16 for the PRE_PSI fill, within a few units of
// rounding of the largest value of its quarter (the far points of the
// support and the both-domains plans' windows, whose tables hold them to
// their own last digits), and cut to kCallDegree for the calls that
// evaluate the window, within the rounding of the window's largest value
// (all that the sums formed from it keep). The argument is the node's exact
// offset in its window (the rounding error of n x carried into it), so a
// grid whose length is not a power of two loses nothing.
#pragma once

#include <cstdint>

#include "plim.h"
#include "plim/node_kernels_table.hpp"

namespace plim::fast {

// The polynomials of the window with cut-off m (2m+2 <= kPolyLanes) and
// shape b; lanes beyond 2m+1 are zero.
void fit_window_poly(WindowPoly &poly, std::int64_t m, double b);

// The same, fitted once per process for each (m, b) and kept: the plans of
// one sigma share it, and a call finds it without a lock.
const WindowPoly &window_poly(std::int64_t m, double b);

// Whether fitting pays for a plan that evaluates the window at `points`
// support points per call: from kPolyFitPoints on (the fit costs about as
// much as evaluating the formula at a tenth of them). Internal tests may
// lower the threshold to run small plans on the polynomial.
constexpr std::int64_t kPolyFitPoints = 16 * kPolyPieces * (kPolyDegree + 1) * 18;
bool poly_pays(std::int64_t points);
void set_poly_threshold(std::int64_t points);

// Whether the PRE_PSI table of plan p is filled from the polynomial (and so
// holds exactly what the polynomial gives at each node): m = 2 .. 8 and
// enough values for the fit to pay.
bool psi_by_poly(const plim_plan &p);

}  // namespace plim::fast
