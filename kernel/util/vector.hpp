// Vector kernels of the iterative solvers: squared norms, copies and the
// updates x := a x + y and relatives, for real vectors (double) and complex
// vectors (fftw_complex). Written once over the element type T: a complex
// value is two adjacent doubles, and the real scalars a, b and the real
// weights w scale both of them alike. A length n <= 0 leaves x alone and
// makes every sum 0.0.
//
// The loops run over plain double arrays with a stride known at compile
// time so that the compiler vectorises them; the sums are OpenMP simd
// reductions, which allow the reassociation that vectorising a sum needs
// (the order of accumulation is therefore not the sequential one).
#pragma once

#include <fftw3.h>

#include <cstdint>
#include <type_traits>

namespace plim::vec {

// Number of doubles per element: 1 for a real value, 2 for a complex one.
template <class T>
constexpr std::int64_t width = sizeof(T) / sizeof(double);

template <class T>
constexpr void check_element() {
  static_assert(std::is_same_v<std::remove_const_t<T>, double> ||
                    std::is_same_v<std::remove_const_t<T>, fftw_complex>,
                "vector kernels work on double or fftw_complex");
}

template <class T>
inline double *parts(T *x) {
  check_element<T>();
  return reinterpret_cast<double *>(x);
}
template <class T>
inline const double *parts(const T *x) {
  check_element<T>();
  return reinterpret_cast<const double *>(x);
}

// sum |x_k|^2
template <class T>
inline double dot(const T *x, std::int64_t n) {
  const double *u = parts(x);
  const std::int64_t len = width<T> * n;
  double s = 0.0;
#pragma omp simd reduction(+ : s)
  for (std::int64_t i = 0; i < len; ++i) s += u[i] * u[i];
  return s;
}

// |x_k|^2, the element's squared modulus
template <class T>
inline double abs2(const double *u, std::int64_t k) {
  if constexpr (width<T> == 1) {
    return u[k] * u[k];
  } else {
    return u[2 * k] * u[2 * k] + u[2 * k + 1] * u[2 * k + 1];
  }
}

// sum w_k |x_k|^2
template <class T>
inline double dot_w(const T *x, const double *w, std::int64_t n) {
  const double *u = parts(x);
  double s = 0.0;
#pragma omp simd reduction(+ : s)
  for (std::int64_t k = 0; k < n; ++k) s += w[k] * abs2<T>(u, k);
  return s;
}

// sum w_k w2_k^2 |x_k|^2
template <class T>
inline double dot_w_w2(const T *x, const double *w, const double *w2, std::int64_t n) {
  const double *u = parts(x);
  double s = 0.0;
#pragma omp simd reduction(+ : s)
  for (std::int64_t k = 0; k < n; ++k) s += w[k] * w2[k] * w2[k] * abs2<T>(u, k);
  return s;
}

// sum w2_k^2 |x_k|^2
template <class T>
inline double dot_w2(const T *x, const double *w2, std::int64_t n) {
  const double *u = parts(x);
  double s = 0.0;
#pragma omp simd reduction(+ : s)
  for (std::int64_t k = 0; k < n; ++k) s += w2[k] * w2[k] * abs2<T>(u, k);
  return s;
}

// Applies op to every double of x (with the matching double of y) when the
// element-wise rule needs no weight: complex elements are then just twice
// as many doubles.
template <class T, class Op>
inline void each_part(T *x, const T *y, std::int64_t n, Op op) {
  double *u = parts(x);
  const double *v = parts(y);
  const std::int64_t len = width<T> * n;
  for (std::int64_t i = 0; i < len; ++i) u[i] = op(u[i], v[i]);
}

// The same with the weight w_k of element k handed to op for each part.
template <class T, class Op>
inline void each_part_w(T *x, const double *w, const T *y, std::int64_t n, Op op) {
  constexpr std::int64_t W = width<T>;
  double *u = parts(x);
  const double *v = parts(y);
  for (std::int64_t k = 0; k < n; ++k)
    for (std::int64_t c = 0; c < W; ++c) u[W * k + c] = op(u[W * k + c], w[k], v[W * k + c]);
}

// x := y
template <class T>
inline void cp(T *x, const T *y, std::int64_t n) {
  each_part(x, y, n, [](double, double b) { return b; });
}

// x := a y
template <class T>
inline void cp_a(T *x, double a, const T *y, std::int64_t n) {
  each_part(x, y, n, [a](double, double b) { return a * b; });
}

// x := w y
template <class T>
inline void cp_w(T *x, const double *w, const T *y, std::int64_t n) {
  each_part_w(x, w, y, n, [](double, double wk, double b) { return wk * b; });
}

// x := a x + y
template <class T>
inline void upd_axpy(T *x, double a, const T *y, std::int64_t n) {
  each_part(x, y, n, [a](double s, double b) { return a * s + b; });
}

// x := x + a y
template <class T>
inline void upd_xpay(T *x, double a, const T *y, std::int64_t n) {
  each_part(x, y, n, [a](double s, double b) { return s + a * b; });
}

// x := a x + b y
template <class T>
inline void upd_axpby(T *x, double a, const T *y, double b, std::int64_t n) {
  each_part(x, y, n, [a, b](double s, double t) { return a * s + b * t; });
}

// x := x + a w y
template <class T>
inline void upd_xpawy(T *x, double a, const double *w, const T *y, std::int64_t n) {
  each_part_w(x, w, y, n, [a](double s, double wk, double b) { return s + a * wk * b; });
}

// x := a x + w y
template <class T>
inline void upd_axpwy(T *x, double a, const double *w, const T *y, std::int64_t n) {
  each_part_w(x, w, y, n, [a](double s, double wk, double b) { return a * s + wk * b; });
}

}  // namespace plim::vec
