// The node values of a cascade step as its loops read them: the stored
// values of the four entries u11, u12, u21, u22 of a step and their
// variants, the two rows at one node and their transpose.
#pragma once

#include <type_traits>

#include "fpt/cosine.hpp"
#include "fpt/dct.hpp"
#include "fpt/set.hpp"

namespace plim::fpt {

// The stored node values of a step and the nodes they belong to.
struct StepNodes {
  const double *u11, *u12, *u21, *u22;
  const double *x;  // the n nodes (read by the even and odd variants)
  index n;
  fftw_plan dct3, dct2;         // the set's real plans of length n
  const CosineTables *cosines;  // the DFT forms, or null
  fftw_complex *tmp;            // n values of scratch for the transforms
};

// The step's DCT-III (REDFT01) and DCT-II (REDFT10) of v in place.
inline void dct3(const StepNodes &s, fftw_complex *v) {
  cosine_transform(s.cosines, s.dct3, FFTW_REDFT01, s.n, v, v, s.tmp);
}
inline void dct2(const StepNodes &s, fftw_complex *v) {
  cosine_transform(s.cosines, s.dct2, FFTW_REDFT10, s.n, v, v, s.tmp);
}

struct NodeValues {
  double u11, u12, u21, u22;
};

// Node values of a half-stored variant at a node whose stored index is i
// (the node itself, or its mirror n-1-i) with the sign of the mirror:
// even functions keep their value, odd ones change sign.
template <Variant V>
inline NodeValues stored_values(const StepNodes &s, index i, double sign) {
  NodeValues u{0.0, 0.0, 0.0, 0.0};
  if constexpr (V != Variant::odd) {
    u.u11 = s.u11[i];
    u.u12 = sign * s.u12[i];
  }
  if constexpr (V != Variant::even) {
    u.u21 = sign * s.u21[i];
    u.u22 = s.u22[i];
  }
  return u;
}

// Node values at node j. Half-stored variants mirror the upper half of the
// nodes onto the lower (x_{n-1-j} = -x_j).
template <Variant V>
inline NodeValues node_values(const StepNodes &s, index j) {
  if constexpr (V == Variant::plain) {
    return {s.u11[j], s.u12[j], s.u21[j], s.u22[j]};
  } else {
    const bool lower = j < s.n / 2;
    return stored_values<V>(s, lower ? j : s.n - 1 - j, lower ? 1.0 : -1.0);
  }
}

// A node as the rows read it: x, and for the odd variant 1/(1 + x), formed
// once for both parts of a complex value.
struct Node {
  double x, inv_one_plus_x;
};
template <Variant V>
inline Node node(double x) {
  return {x, V == Variant::odd ? 1.0 / (1.0 + x) : 0.0};
}

// The two rows at one node, before their scale factors (g norm, norm).
// Even orders store u11, u12 (u21 = (1 + x) u11, u22 = (1 + x) u12), odd
// orders u21, u22.
template <Variant V>
inline void fold_rows(const NodeValues &u, const Node &z, double a, double b, double &first,
                      double &second) {
  if constexpr (V == Variant::even) {
    const double v = u.u11 * a + u.u12 * b;
    first = v;
    second = (1.0 + z.x) * v;
  } else if constexpr (V == Variant::odd) {
    const double v = u.u21 * a + u.u22 * b;
    first = v * z.inv_one_plus_x;
    second = v;
  } else {
    first = u.u11 * a + u.u12 * b;
    second = u.u21 * a + u.u22 * b;
  }
}

// The transpose at one node: from the weights ga (times g) of the first row
// and b of the second, the weights of a and of b.
template <Variant V>
inline void unfold_rows(const NodeValues &u, const Node &z, double ga, double b, double &wa,
                        double &wb) {
  if constexpr (V == Variant::even) {
    const double w = ga + (1.0 + z.x) * b;
    wa = u.u11 * w;
    wb = u.u12 * w;
  } else if constexpr (V == Variant::odd) {
    const double w = ga * z.inv_one_plus_x + b;
    wa = u.u21 * w;
    wb = u.u22 * w;
  } else {
    wa = u.u11 * ga + u.u21 * b;
    wb = u.u12 * ga + u.u22 * b;
  }
}

// The variant of a record chosen at run time, as a compile-time tag.
template <class Fn>
inline void with_variant(Variant v, Fn fn) {
  switch (v) {
    case Variant::plain:
      fn(std::integral_constant<Variant, Variant::plain>{});
      break;
    case Variant::mirrored:
      fn(std::integral_constant<Variant, Variant::mirrored>{});
      break;
    case Variant::even:
      fn(std::integral_constant<Variant, Variant::even>{});
      break;
    case Variant::odd:
      fn(std::integral_constant<Variant, Variant::odd>{});
      break;
  }
}

}  // namespace plim::fpt
