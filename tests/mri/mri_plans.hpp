// Magnetic-resonance plans for the tests: both kinds behind one small
// interface, random nodes, times and field maps inside the ranges where a
// form is valid, and the model sum the operators approximate,
//   f_j = sum_k f_hat_k exp(-2 pi i (k.x_j + N3 t_j w_k)).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace mritest {

using plimtest::cplx;
using plimtest::lcplx;

constexpr double kPi = 3.141592653589793;

enum class Form { k2d1d, k3d };

struct Sizes {
  int N0, N1, N3, M, m;
  double sigma3;
  int n0 = 0, n1 = 0, n2 = 0;  // core FFT lengths, 0: twice the bandwidth
};

// One plan of either kind; nodes are written through x(), times through
// time() (the third coordinate in the 3d plan).
class Plan {
 public:
  Plan(Form form, const Sizes &s, unsigned flags = PLIM_DEFAULT_FLAGS) : form_(form), s_(s) {
    int N[3] = {s.N0, s.N1, s.N3};
    int n[3] = {s.n0 ? s.n0 : 2 * s.N0, s.n1 ? s.n1 : 2 * s.N1, s.n2 ? s.n2 : 2 * s.N3};
    if (form == Form::k2d1d)
      mri_inh_2d1d_init_guru(&p2, N, s.M, n, s.m, s.sigma3, flags, FFTW_ESTIMATE);
    else
      mri_inh_3d_init_guru(&p3, N, s.M, n, s.m, s.sigma3, flags, FFTW_ESTIMATE);
  }
  ~Plan() {
    if (form_ == Form::k2d1d)
      mri_inh_2d1d_finalize(&p2);
    else
      mri_inh_3d_finalize(&p3);
  }
  Plan(const Plan &) = delete;
  Plan &operator=(const Plan &) = delete;

  plan_header_complex &header() {
    // Both records begin with the plan header.
    void *record = form_ == Form::k2d1d ? static_cast<void *>(&p2) : static_cast<void *>(&p3);
    return *static_cast<plan_header_complex *>(record);
  }
  plim_plan &core() { return form_ == Form::k2d1d ? p2.core_plan : p3.core_plan; }
  double *w() { return form_ == Form::k2d1d ? p2.w : p3.w; }
  int N3() const { return s_.N3; }
  int K() const { return s_.N0 * s_.N1; }
  int M() const { return s_.M; }
  int coords() const { return form_ == Form::k2d1d ? 2 : 3; }
  double &x(int j, int t) { return core().x[j * coords() + t]; }
  double &time(int j) { return form_ == Form::k2d1d ? p2.t[j] : core().x[3 * j + 2]; }

  // The ranges where the form is valid: the segment sum or the grid planes
  // must reach every weight the window gives (|s| <= 1/2 - m/N3 for the
  // side that is spread), and the other side must stay clear of the
  // window's aliases (|.| <= 1/(2 sigma3)).
  double spread_range() const { return 0.5 - double(s_.m) / s_.N3; }
  double alias_range() const { return 0.5 / s_.sigma3; }

  void random(std::uint64_t seed) {
    plimtest::Random r(seed);
    const double t_range = form_ == Form::k2d1d ? spread_range() : alias_range();
    const double w_range = form_ == Form::k2d1d ? alias_range() : spread_range();
    for (int j = 0; j < M(); ++j) {
      x(j, 0) = r.uniform(-0.5, 0.5);
      x(j, 1) = r.uniform(-0.5, 0.5);
      time(j) = r.uniform(-0.95 * t_range, 0.95 * t_range);
    }
    for (int k = 0; k < K(); ++k) w()[k] = r.uniform(-0.95 * w_range, 0.95 * w_range);
    plim_precompute_one_psi(&core());
    r.complex(header().f_hat, K());
    r.complex(header().f, M());
  }

  std::vector<cplx> f() { return read(header().f, M()); }
  std::vector<cplx> f_hat() { return read(header().f_hat, K()); }
  void set_f(const std::vector<cplx> &v) { write(header().f, v); }
  void set_f_hat(const std::vector<cplx> &v) { write(header().f_hat, v); }
  std::vector<cplx> trafo() { return header().trafo_fn(&header()), f(); }
  std::vector<cplx> adjoint() { return header().adjoint_fn(&header()), f_hat(); }

  // The model sum and its adjoint, phases in long double.
  long double phase(int j, int k) {
    const long double k0 = k / s_.N1 - s_.N0 / 2, k1 = k % s_.N1 - s_.N1 / 2;
    return 2 * 3.141592653589793238462643383279503L *
           (k0 * x(j, 0) + k1 * x(j, 1) + static_cast<long double>(s_.N3) * time(j) * w()[k]);
  }
  std::vector<cplx> model_trafo() {
    std::vector<cplx> out;
    for (int j = 0; j < M(); ++j) {
      lcplx acc = 0;
      for (int k = 0; k < K(); ++k)
        acc += lcplx(plimtest::get(header().f_hat[k])) * std::polar(1.0L, -phase(j, k));
      out.emplace_back(double(acc.real()), double(acc.imag()));
    }
    return out;
  }
  std::vector<cplx> model_adjoint() {
    std::vector<cplx> out;
    for (int k = 0; k < K(); ++k) {
      lcplx acc = 0;
      for (int j = 0; j < M(); ++j)
        acc += lcplx(plimtest::get(header().f[j])) * std::polar(1.0L, phase(j, k));
      out.emplace_back(double(acc.real()), double(acc.imag()));
    }
    return out;
  }

  mri_inh_2d1d_plan p2{};
  mri_inh_3d_plan p3{};

 private:
  static std::vector<cplx> read(const fftw_complex *a, int n) {
    std::vector<cplx> out;
    for (int i = 0; i < n; ++i) out.push_back(plimtest::get(a[i]));
    return out;
  }
  static void write(fftw_complex *a, const std::vector<cplx> &v) {
    for (std::size_t i = 0; i < v.size(); ++i) plimtest::put(a[i], v[i]);
  }
  Form form_;
  Sizes s_;
};

// The time window written here: PHI3(u) = the Kaiser-Bessel window at
// N3 u grid steps where |u| < m/N3, else 0; PHI_HUT3(w) from the standard
// library's modified Bessel function.
struct Window {
  int m, N3;
  double b;
  Window(int m_, int N3_, double sigma3) : m(m_), N3(N3_), b(kPi * (2 - 1 / sigma3)) {}
  double phi(double u) const {
    if (!(std::fabs(u) < double(m) / N3)) return 0.0;
    const double y = N3 * u, s = double(m) * m - y * y;
    if (s == 0) return b / kPi;
    return std::sinh(b * std::sqrt(s)) / (kPi * std::sqrt(s));
  }
  double phi_hut(double w) const {
    const double o = 2 * kPi * w;
    return std::cyl_bessel_i(0.0, m * std::sqrt(b * b - o * o));
  }
};

}  // namespace mritest
