// Iterative solvers for the weighted least-squares problem
//   minimise || y - A f_hat ||_W   (A the plan's transform, A^H its adjoint)
// by Landweber, steepest descent, CGNR and CGNE, with sample weights W and
// coefficient damping D. One implementation serves the complex and the real
// state record: the element type and the header type are read off the
// record's fields.
//
// The solver knows no transform. It sees the plan only through its header:
// the two counts size its vectors, trafo_fn and adjoint_fn are the only
// operations, and data passes through the header's f_hat and f, either by
// copying into the arrays they name or by lending a solver array to one of
// those fields for one call, so that the transform writes its result
// straight into the solver's vector.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "plim.h"
#include "util/util.hpp"
#include "util/vector.hpp"

namespace plim::solver {

constexpr unsigned kMethods =
    SOLVER_LANDWEBER | SOLVER_STEEPEST_DESCENT | SOLVER_CGNR | SOLVER_CGNE;

// A step length whose denominator vanishes is taken as 0: the residual or
// the search direction is then exactly zero, and an exact iterate stays
// exact instead of turning into NaN.
inline double step_quotient(double num, double den) { return den == 0.0 ? 0.0 : num / den; }

// Landweber keeps no norms unless asked to. When another method shares the
// flag word its steps read the norms, so they are kept then as well.
constexpr bool keeps_norms(unsigned flags) {
  return (flags & (kMethods | SOLVER_LANDWEBER_NORMS)) != SOLVER_LANDWEBER;
}

template <class State>
class Solver {
 public:
  using Header = std::remove_pointer_t<decltype(State::plan)>;
  using T = std::remove_pointer_t<decltype(State::samples)>;

  explicit Solver(State &s) : s_(s) {}

  void init(Header *plan, unsigned flags) {
    s_.plan = plan;
    s_.solver_flags = flags;
    const std::int64_t ns = plan->node_count, nc = plan->coefficient_count;
    s_.samples = alloc_array<T>(ns);
    s_.residual = alloc_array<T>(ns);
    s_.solution = alloc_array<T>(nc);
    s_.direction = alloc_array<T>(nc);
    // Only CGNR needs z^ beside p^; the other methods use one array for
    // both, so that the adjoint writes straight into the direction.
    s_.normal_residual = has(SOLVER_CGNR) ? alloc_array<T>(nc) : s_.direction;
    s_.direction_image = has(SOLVER_STEEPEST_DESCENT | SOLVER_CGNR) ? alloc_array<T>(ns) : nullptr;
    s_.weights = has(SOLVER_WEIGHTS) ? alloc_array<double>(ns) : nullptr;
    s_.damping = has(SOLVER_DAMPING) ? alloc_array<double>(nc) : nullptr;
  }

  void before_loop() {
    // The start value goes in undamped: the residual is y - A f^.
    residuals_of_solution();
    // CGNE: the adjoint has written z^ into the direction's array.
    if (has(SOLVER_CGNE)) s_.direction_norm2 = s_.normal_residual_norm2;
    if (has(SOLVER_CGNR)) vec::cp(s_.direction, s_.normal_residual, nc());
  }

  void step() {
    if (has(SOLVER_LANDWEBER)) landweber();
    if (has(SOLVER_STEEPEST_DESCENT)) steepest_descent();
    if (has(SOLVER_CGNR)) cgnr();
    if (has(SOLVER_CGNE)) cgne();
  }

  void finalize() {
    if (has(SOLVER_WEIGHTS)) release_array(s_.weights);
    if (has(SOLVER_DAMPING)) release_array(s_.damping);
    if (s_.direction_image) release_array(s_.direction_image);
    if (s_.normal_residual != s_.direction) release_array(s_.normal_residual);
    s_.normal_residual = nullptr;
    release_array(s_.direction);
    release_array(s_.solution);
    release_array(s_.residual);
    release_array(s_.samples);
  }

 private:
  bool has(unsigned bits) const { return (s_.solver_flags & bits) != 0; }
  std::int64_t nc() const { return s_.plan->coefficient_count; }
  std::int64_t ns() const { return s_.plan->node_count; }

  template <class P>
  static void release_array(P *&p) {
    release(p);
    p = nullptr;
  }

  // Sample-side norm and copy (W), coefficient-side norm, copy and update
  // (D); the flags are tested at each use.
  double w_norm(const T *x) const {
    return has(SOLVER_WEIGHTS) ? vec::dot_w(x, s_.weights, ns()) : vec::dot(x, ns());
  }
  double d_norm(const T *x) const {
    return has(SOLVER_DAMPING) ? vec::dot_w(x, s_.damping, nc()) : vec::dot(x, nc());
  }
  void w_copy(T *y, const T *x) const {
    if (has(SOLVER_WEIGHTS))
      vec::cp_w(y, s_.weights, x, ns());
    else
      vec::cp(y, x, ns());
  }
  void d_copy(T *y, const T *x) const {
    if (has(SOLVER_DAMPING))
      vec::cp_w(y, s_.damping, x, nc());
    else
      vec::cp(y, x, nc());
  }
  void d_update(T *x, double a, const T *x2) const {
    if (has(SOLVER_DAMPING))
      vec::upd_xpawy(x, a, s_.damping, x2, nc());
    else
      vec::upd_xpay(x, a, x2, nc());
  }

  // Runs the header's transform fn with the solver array `mine` lent to the
  // header field `field`, and hands the plan its own array back. A plan may
  // free the array it is given and install a fresh one; the solver then
  // adopts the fresh one in every field that held the lent array (several
  // fields share one array), so nothing is freed twice or read after free.
  void run(T *Header::*field, T *State::*mine, plim_transform_fn Header::*fn) {
    Header *h = s_.plan;
    T *const lent = s_.*mine;
    T *const plans = h->*field;
    h->*field = lent;
    (h->*fn)(h);
    T *const now = h->*field;
    h->*field = plans;
    if (now == lent) return;
    for (T *State::*a : {&State::samples, &State::solution, &State::residual,
                         &State::normal_residual, &State::direction, &State::direction_image})
      if (s_.*a == lent) s_.*a = now;
  }

  void landweber() {
    d_update(s_.solution, s_.alpha, s_.normal_residual);
    residuals_of_solution();
  }

  // From the solution f^: r = y - A f^, z^ = A^H W r, and their norms
  // where the flags keep them.
  void residuals_of_solution() {
    const bool norms = keeps_norms(s_.solver_flags);
    vec::cp(s_.plan->f_hat, s_.solution, nc());
    run(&Header::f, &State::residual, &Header::trafo_fn);
    vec::upd_axpy(s_.residual, -1.0, s_.samples, ns());
    if (norms) s_.residual_norm2 = w_norm(s_.residual);
    w_copy(s_.plan->f, s_.residual);
    run(&Header::f_hat, &State::normal_residual, &Header::adjoint_fn);
    if (norms) s_.normal_residual_norm2 = d_norm(s_.normal_residual);
  }

  // One step along the search vector p (z^ for steepest descent, p^ for
  // CGNR): v = A D p, alpha = ||z^||_D^2 / ||v||_W^2, f^ += alpha D p,
  // r -= alpha v, then z^ = A^H W r.
  void descend(T *p) {
    Header *h = s_.plan;
    d_copy(h->f_hat, p);
    run(&Header::f, &State::direction_image, &Header::trafo_fn);
    s_.direction_image_norm2 = w_norm(s_.direction_image);
    s_.alpha = step_quotient(s_.normal_residual_norm2, s_.direction_image_norm2);
    d_update(s_.solution, s_.alpha, p);
    vec::upd_xpay(s_.residual, -s_.alpha, s_.direction_image, ns());
    s_.residual_norm2 = w_norm(s_.residual);
    w_copy(h->f, s_.residual);
    run(&Header::f_hat, &State::normal_residual, &Header::adjoint_fn);
  }

  void steepest_descent() {
    descend(s_.normal_residual);
    s_.normal_residual_norm2 = d_norm(s_.normal_residual);
  }

  void cgnr() {
    descend(s_.direction);
    s_.normal_residual_norm2_old = s_.normal_residual_norm2;
    s_.normal_residual_norm2 = d_norm(s_.normal_residual);
    s_.beta = step_quotient(s_.normal_residual_norm2, s_.normal_residual_norm2_old);
    vec::upd_axpy(s_.direction, s_.beta, s_.normal_residual, nc());
  }

  // CGNE lends nothing: both calls work on the plan's own arrays, whose
  // pointers are read from the header after each call.
  void cgne() {
    Header *h = s_.plan;
    s_.alpha = step_quotient(s_.residual_norm2, s_.direction_norm2);
    d_update(s_.solution, s_.alpha, s_.direction);
    d_copy(h->f_hat, s_.direction);
    h->trafo_fn(h);
    vec::upd_xpay(s_.residual, -s_.alpha, h->f, ns());
    s_.residual_norm2_old = s_.residual_norm2;
    s_.residual_norm2 = w_norm(s_.residual);
    s_.beta = step_quotient(s_.residual_norm2, s_.residual_norm2_old);
    w_copy(h->f, s_.residual);
    h->adjoint_fn(h);
    vec::upd_axpy(s_.direction, s_.beta, h->f_hat, nc());
    s_.direction_norm2 = d_norm(s_.direction);
  }

  State &s_;
};

}  // namespace plim::solver
