// Exported vector kernels: thin wrappers around the templates of
// vector.hpp, one instance per element type.
#include "util/vector.hpp"

#include "plim.h"

namespace vec = plim::vec;

extern "C" {

// Gives the vector templates C linkage under one name per element type. The pointer type selects
// the instance, so n counts elements: a complex vector of length n covers 2n doubles, yet its
// weight arrays hold n reals. The dot functions return their sum, while the copies and updates
// write only x.
double plim_dot_complex(fftw_complex *x, int64_t n) { return vec::dot(x, n); }
double plim_dot_double(const double *x, int64_t n) { return vec::dot(x, n); }
double plim_dot_w_complex(fftw_complex *x, const double *w, int64_t n) {
  return vec::dot_w(x, w, n);
}
double plim_dot_w_double(const double *x, const double *w, int64_t n) {
  return vec::dot_w(x, w, n);
}
// w enters once and w2 squared: x = 3+4i, w = 2, w2 = 0.5 contributes 2 * 0.25 * 25 = 12.5.
double plim_dot_w_w2_complex(fftw_complex *x, const double *w, const double *w2, int64_t n) {
  return vec::dot_w_w2(x, w, w2, n);
}
double plim_dot_w2_complex(fftw_complex *x, const double *w2, int64_t n) {
  return vec::dot_w2(x, w2, n);
}

void plim_cp_complex(fftw_complex *x, fftw_complex *y, int64_t n) { vec::cp(x, y, n); }
void plim_cp_double(double *x, const double *y, int64_t n) { vec::cp(x, y, n); }
void plim_cp_a_complex(fftw_complex *x, double a, fftw_complex *y, int64_t n) {
  vec::cp_a(x, a, y, n);
}
void plim_cp_a_double(double *x, double a, const double *y, int64_t n) { vec::cp_a(x, a, y, n); }
void plim_cp_w_complex(fftw_complex *x, const double *w, fftw_complex *y, int64_t n) {
  vec::cp_w(x, w, y, n);
}
void plim_cp_w_double(double *x, const double *w, const double *y, int64_t n) {
  vec::cp_w(x, w, y, n);
}

// The scalar belongs to x here and to y in the xpay pair: x = 2, y = 3, a = 10 gives 23 here and
// 32 there.
void plim_upd_axpy_complex(fftw_complex *x, double a, fftw_complex *y, int64_t n) {
  vec::upd_axpy(x, a, y, n);
}
void plim_upd_axpy_double(double *x, double a, const double *y, int64_t n) {
  vec::upd_axpy(x, a, y, n);
}
void plim_upd_xpay_complex(fftw_complex *x, double a, fftw_complex *y, int64_t n) {
  vec::upd_xpay(x, a, y, n);
}
void plim_upd_xpay_double(double *x, double a, const double *y, int64_t n) {
  vec::upd_xpay(x, a, y, n);
}
void plim_upd_axpby_complex(fftw_complex *x, double a, fftw_complex *y, double b, int64_t n) {
  vec::upd_axpby(x, a, y, b, n);
}
void plim_upd_axpby_double(double *x, double a, const double *y, double b, int64_t n) {
  vec::upd_axpby(x, a, y, b, n);
}
// Here a scales the weighted y, in the axpwy pair it scales x: x = 2, w = 0.5, y = 6, a = 10 gives
// 32 here and 23 there.
void plim_upd_xpawy_complex(fftw_complex *x, double a, const double *w, fftw_complex *y,
                            int64_t n) {
  vec::upd_xpawy(x, a, w, y, n);
}
void plim_upd_xpawy_double(double *x, double a, const double *w, const double *y, int64_t n) {
  vec::upd_xpawy(x, a, w, y, n);
}
void plim_upd_axpwy_complex(fftw_complex *x, double a, const double *w, fftw_complex *y,
                            int64_t n) {
  vec::upd_axpwy(x, a, w, y, n);
}
void plim_upd_axpwy_double(double *x, double a, const double *w, const double *y, int64_t n) {
  vec::upd_axpwy(x, a, w, y, n);
}

}  // extern "C"
