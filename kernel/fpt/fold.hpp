// The node loops of the cascade's steps: the fold of two operands' node
// values into the two rows, and its transpose, over the n nodes of a step,
// built for the baseline and for wider vectors (wide_vectors.hpp). The
// half-stored variants walk the lower and the upper half of the nodes in
// two loops, the upper one reading the stored values mirrored, so that
// both vectorise. norm = 1/(2n) undoes the scaling of a DCT-III and a
// DCT-II (twice the node values, 2n times the coefficients).
#pragma once

#include "fpt/nodes.hpp"

namespace plim::fpt {

// a, b: the operands' node values. In place: a := g norm first (left as it
// is with g = 0), b := norm second.
void fold_in_place(Variant v, const StepNodes &s, double g, fftw_complex *a, fftw_complex *b);
// Onto accumulators: f += g norm first (nothing with g = 0), t += norm
// second.
void fold_onto(Variant v, const StepNodes &s, double g, const fftw_complex *a,
               const fftw_complex *b, fftw_complex *f, fftw_complex *t);
// The transpose: from the node weights wf of the first row (times g) and
// ws of the second, norm times the weights of the two operands, into wa,
// wb; or in place (wa = wf, wb = ws).
void unfold(Variant v, const StepNodes &s, double g, const fftw_complex *wf, const fftw_complex *ws,
            fftw_complex *wa, fftw_complex *wb);
void unfold_in_place(Variant v, const StepNodes &s, double g, fftw_complex *a, fftw_complex *b);

}  // namespace plim::fpt
