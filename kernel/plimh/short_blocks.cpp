// Blocks whose leading sides are too short for the window (at most m
// frequencies): the block's sum splits over the frequencies of those Outer
// sides into slices, each a core transform of the Inner remaining
// dimensions on a line (Inner = 1) or plane (Inner = 2) plan of its own,
// shifted by the phase of the outer frequencies:
//
//   P.f_j = sum over slices k_o of exp(-2 pi i k_o.x_j,outer) S(slice k_o)_j
//
// The sub-plan's nodes are the block plan's inner coordinates, copied in at
// every call; its f_hat is pointed at each slice in turn.
#include <cstring>

#include "plim/core.hpp"
#include "plim/window.hpp"
#include "plimh/phase.hpp"
#include "plimh/sparse.hpp"

namespace plim::sparse {
namespace {

using std::int64_t;

template <int Outer, int Inner>
struct ShortBlock {
  static constexpr int D = Outer + Inner;

  plim_plan &P, &S;
  int64_t M;
  int64_t slices = 1, slice_size = 1;

  ShortBlock(plim_plan &block, plim_plan &sub) : P(block), S(sub), M(block.node_count) {
    for (int t = 0; t < Outer; ++t) slices *= P.N[t];
    for (int t = Outer; t < D; ++t) slice_size *= P.N[t];
    for (int64_t j = 0; j < M; ++j)
      for (int t = 0; t < Inner; ++t) S.x[j * Inner + t] = P.x[j * D + Outer + t];
  }

  // sum over the outer dimensions of k_t x_jt for slice i (digits of i in
  // the mixed radix N_0 .. N_{Outer-1}, k_t = digit - N_t/2), the last
  // outer dimension first.
  double outer_phase(int64_t i, int64_t j) const {
    double k[Outer];
    for (int t = Outer - 1; t >= 0; --t) {
      k[t] = static_cast<double>(i % P.N[t] - P.N[t] / 2);
      i /= P.N[t];
    }
    const double *xj = P.x + j * D;
    double s = k[Outer - 1] * xj[Outer - 1];
    for (int t = Outer - 2; t >= 0; --t) s += k[t] * xj[t];
    return s;
  }

  void trafo() {
    if (M > 0) std::memset(P.f, 0, sizeof(fftw_complex) * static_cast<std::size_t>(M));
    for (int64_t i = 0; i < slices; ++i) {
      S.f_hat = P.f_hat + i * slice_size;
      core::trafo(S);
      for (int64_t j = 0; j < M; ++j)
        add_product(P.f[j], S.f[j], expi(-window::kTwoPi * outer_phase(i, j)));
    }
  }

  void adjoint() {
    for (int64_t i = 0; i < slices; ++i) {
      for (int64_t j = 0; j < M; ++j)
        set_product(S.f[j], P.f[j], expi(window::kTwoPi * outer_phase(i, j)));
      S.f_hat = P.f_hat + i * slice_size;
      core::adjoint(S);
    }
  }
};

}  // namespace

void short_plim_trafo_2d(plim_plan &P, plim_plan &L) { ShortBlock<1, 1>(P, L).trafo(); }
void short_plim_trafo_3d_1(plim_plan &P, plim_plan &L) { ShortBlock<2, 1>(P, L).trafo(); }
void short_plim_trafo_3d_2(plim_plan &P, plim_plan &Q) { ShortBlock<1, 2>(P, Q).trafo(); }
void short_plim_adjoint_2d(plim_plan &P, plim_plan &L) { ShortBlock<1, 1>(P, L).adjoint(); }
void short_plim_adjoint_3d_1(plim_plan &P, plim_plan &L) { ShortBlock<2, 1>(P, L).adjoint(); }
void short_plim_adjoint_3d_2(plim_plan &P, plim_plan &Q) { ShortBlock<1, 2>(P, Q).adjoint(); }

}  // namespace plim::sparse
