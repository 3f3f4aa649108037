// Node loops of the steps, one body per loop compiled per instruction set.
#include "fpt/fold.hpp"

#include <type_traits>

#include "fpt/wide_vectors.hpp"

namespace plim::fpt {

namespace {

// op(j, u) for every node j with its node values u.
template <Variant V, class Op>
PLIM_FPT_BODY void each_node(const StepNodes &s, const Op &op) {
  const index n = s.n;
  if constexpr (V == Variant::plain) {
    for (index j = 0; j < n; ++j) op(j, NodeValues{s.u11[j], s.u12[j], s.u21[j], s.u22[j]});
  } else {
    const index h = n / 2;
    for (index j = 0; j < h; ++j) op(j, stored_values<V>(s, j, 1.0));
    for (index j = h; j < n; ++j) op(j, stored_values<V>(s, n - 1 - j, -1.0));
  }
}

// The rows of one node from the operands' values in a, b: assigned in
// place (a := g norm first, b := norm second: the loop then reads and
// writes through the same pointers, which the compiler sees) or added onto
// f, t; the first row only where its scale g is not 0.
template <Variant V, bool Onto>
struct Rows {
  std::conditional_t<Onto, const fftw_complex *, fftw_complex *> a, b;
  fftw_complex *f, *t;  // Onto only
  const double *x;
  double norm, norm_g;
  bool first;
  [[gnu::always_inline]] inline void operator()(index j, const NodeValues &u) const {
    double f0, t0, f1, t1;
    const Node z = node<V>(x[j]);
    fold_rows<V>(u, z, a[j][0], b[j][0], f0, t0);
    fold_rows<V>(u, z, a[j][1], b[j][1], f1, t1);
    if constexpr (Onto) {
      t[j][0] += norm * t0;
      t[j][1] += norm * t1;
      if (!first) return;
      f[j][0] += f0 * norm_g;
      f[j][1] += f1 * norm_g;
    } else {
      b[j][0] = norm * t0;
      b[j][1] = norm * t1;
      if (!first) return;
      a[j][0] = f0 * norm_g;
      a[j][1] = f1 * norm_g;
    }
  }
};

template <Variant V>
struct Unfold {
  const fftw_complex *wf, *ws;
  fftw_complex *wa, *wb;
  const double *x;
  double norm, g;
  [[gnu::always_inline]] inline void operator()(index j, const NodeValues &u) const {
    double a0, b0, a1, b1;
    const Node z = node<V>(x[j]);
    unfold_rows<V>(u, z, g * wf[j][0], ws[j][0], a0, b0);
    unfold_rows<V>(u, z, g * wf[j][1], ws[j][1], a1, b1);
    wa[j][0] = norm * a0;
    wa[j][1] = norm * a1;
    wb[j][0] = norm * b0;
    wb[j][1] = norm * b1;
  }
};

double norm_of(const StepNodes &s) { return 1.0 / (2.0 * static_cast<double>(s.n)); }

// The first row is formed only where its scale is not 0; the loops are
// separate bodies, so that neither tests it per node.
template <Variant V, bool Onto, class Ptr>
PLIM_FPT_BODY void rows_body(const StepNodes &s, double g, Ptr a, Ptr b, fftw_complex *f,
                             fftw_complex *t) {
  const double norm = norm_of(s);
  if (g != 0.0)
    each_node<V>(s, Rows<V, Onto>{a, b, f, t, s.x, norm, norm * g, true});
  else
    each_node<V>(s, Rows<V, Onto>{a, b, f, t, s.x, norm, 0.0, false});
}

template <Variant V>
PLIM_FPT_BODY void in_place_body(const StepNodes &s, double g, fftw_complex *a, fftw_complex *b) {
  rows_body<V, false>(s, g, a, b, nullptr, nullptr);
}

template <Variant V>
PLIM_FPT_BODY void onto_body(const StepNodes &s, double g, const fftw_complex *a,
                             const fftw_complex *b, fftw_complex *f, fftw_complex *t) {
  rows_body<V, true>(s, g, a, b, f, t);
}

template <Variant V>
PLIM_FPT_BODY void unfold_body(const StepNodes &s, double g, const fftw_complex *wf,
                               const fftw_complex *ws, fftw_complex *wa, fftw_complex *wb) {
  each_node<V>(s, Unfold<V>{wf, ws, wa, wb, s.x, norm_of(s), g});
}

// In place, the pointers are one pair, which the compiler sees.
template <Variant V>
PLIM_FPT_BODY void unfold_in_place_body(const StepNodes &s, double g, fftw_complex *a,
                                        fftw_complex *b) {
  each_node<V>(s, Unfold<V>{a, b, a, b, s.x, norm_of(s), g});
}

// One function per variant and instruction set, chosen at run time.
PLIM_FPT_VERSIONS(Variant V, V, in_place,
                  (const StepNodes &s, double g, fftw_complex *a, fftw_complex *b), (s, g, a, b))
PLIM_FPT_VERSIONS(Variant V, V, onto,
                  (const StepNodes &s, double g, const fftw_complex *a, const fftw_complex *b,
                   fftw_complex *f, fftw_complex *t),
                  (s, g, a, b, f, t))
PLIM_FPT_VERSIONS(Variant V, V, unfold,
                  (const StepNodes &s, double g, const fftw_complex *wf, const fftw_complex *ws,
                   fftw_complex *wa, fftw_complex *wb),
                  (s, g, wf, ws, wa, wb))
PLIM_FPT_VERSIONS(Variant V, V, unfold_in_place,
                  (const StepNodes &s, double g, fftw_complex *a, fftw_complex *b), (s, g, a, b))

}  // namespace

void fold_in_place(Variant v, const StepNodes &s, double g, fftw_complex *a, fftw_complex *b) {
  with_variant(v, [&](auto tag) { in_place_version<decltype(tag)::value>()(s, g, a, b); });
}

void fold_onto(Variant v, const StepNodes &s, double g, const fftw_complex *a,
               const fftw_complex *b, fftw_complex *f, fftw_complex *t) {
  with_variant(v, [&](auto tag) { onto_version<decltype(tag)::value>()(s, g, a, b, f, t); });
}

void unfold(Variant v, const StepNodes &s, double g, const fftw_complex *wf, const fftw_complex *ws,
            fftw_complex *wa, fftw_complex *wb) {
  with_variant(v, [&](auto tag) { unfold_version<decltype(tag)::value>()(s, g, wf, ws, wa, wb); });
}

void unfold_in_place(Variant v, const StepNodes &s, double g, fftw_complex *a, fftw_complex *b) {
  with_variant(v, [&](auto tag) { unfold_in_place_version<decltype(tag)::value>()(s, g, a, b); });
}

}  // namespace plim::fpt
