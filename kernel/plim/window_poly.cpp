// Fitting the window's piecewise polynomial (window_poly.hpp).
//
// On each quarter q of the unit interval and for each support point i, the
// window at distance y = m - i + (q + 1/2 + z)/4, z in [-1/2, 1/2], is
// interpolated at the 17 Chebyshev points of z; the Chebyshev series in 2z
// is turned into powers of z, whole for the table's polynomial and cut
// after the calls' degree for theirs. Everything is formed in long double
// and rounded once at the end.
#include "plim/window_poly.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "plim/plan_sizes.hpp"
#include "plim/window.hpp"

namespace plim::fast {
namespace {

using ld = long double;

constexpr ld kPiL = 3.14159265358979323846264338327950288L;
constexpr int kCoefficients = kPolyDegree + 1;

// The window formula of window.hpp in long double. The polynomials serve
// the cut-offs up to 8, which the formula takes as they are.
static_assert(kMaxFixedM <= window::kPlainCutoff, "the formula's cut-off is m itself");
ld phi(ld y, ld m, ld b) {
  const ld s = m * m - y * y;
  if (s > 0) {
    const ld r = std::sqrt(s);
    return std::sinh(b * r) / (r * kPiL);
  }
  if (s < 0) {
    const ld r = std::sqrt(-s);
    return std::sin(b * r) / (r * kPiL);
  }
  return b / kPiL;
}

// cos(pi j (k + 1/2) / n) for the interpolation, and the power-basis
// coefficients of the Chebyshev polynomials T_j(2z).
struct Bases {
  ld cheb[kCoefficients][kCoefficients];
  ld power[kCoefficients][kCoefficients];  // T_j(2z) = sum_k power[j][k] z^k
  Bases() {
    const int n = kCoefficients;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) cheb[j][k] = std::cos(kPiL * j * (k + 0.5L) / n);
    ld T[kCoefficients][kCoefficients] = {};  // T_j in powers of u = 2z
    T[0][0] = 1;
    T[1][1] = 1;
    for (int j = 2; j < n; ++j)
      for (int k = 0; k < n; ++k) T[j][k] = (k > 0 ? 2 * T[j - 1][k - 1] : 0) - T[j - 2][k];
    for (int j = 0; j < n; ++j) {
      ld scale = 1;
      for (int k = 0; k < n; ++k, scale *= 2) power[j][k] = T[j][k] * scale;
    }
  }
};

std::atomic<std::int64_t> threshold{kPolyFitPoints};

// Fitted polynomials by (m, b): a list that only grows, each entry
// published whole before the list's head points at it.
struct Fitted {
  std::int64_t m;
  double b;
  WindowPoly poly;
  const Fitted *next;
};
std::atomic<const Fitted *> fitted{nullptr};
std::mutex fitting;

const Fitted *find(const Fitted *e, std::int64_t m, double b) {
  for (; e; e = e->next)
    if (e->m == m && std::memcmp(&e->b, &b, sizeof b) == 0) return e;
  return nullptr;
}

}  // namespace

bool poly_pays(std::int64_t points) { return points >= threshold.load(std::memory_order_relaxed); }
void set_poly_threshold(std::int64_t points) { threshold = points; }

bool psi_by_poly(const plim_plan &p) {
  if (p.m < kMinFixedM || p.m > kMaxFixedM) return false;
  const std::int64_t values =
      core::count_product(core::non_negative(p.node_count), core::window_width(p.m));
  return poly_pays(core::count_product(values, core::dims(p)));
}

const WindowPoly &window_poly(std::int64_t m, double b) {
  if (const Fitted *e = find(fitted.load(std::memory_order_acquire), m, b)) return e->poly;
  std::lock_guard<std::mutex> lock(fitting);
  const Fitted *head = fitted.load(std::memory_order_acquire);
  if (const Fitted *e = find(head, m, b)) return e->poly;
  // Kept to the end of the process (a few kB for each shape in use).
  Fitted *e = new Fitted{m, b, {}, head};
  fit_window_poly(e->poly, m, b);
  fitted.store(e, std::memory_order_release);
  return e->poly;
}

void fit_window_poly(WindowPoly &poly, std::int64_t m, double b) {
  static const Bases bases;
  const int n = kCoefficients;
  const ld md = static_cast<ld>(m), bd = b;
  const int W = static_cast<int>(2 * m + 2);
  constexpr int c = kCallDegree;
  for (double &v : poly.coef) v = 0.0;
  for (double &v : poly.call) v = 0.0;
  for (int q = 0; q < kPolyPieces; ++q) {
    for (int i = 0; i < W && i < kPolyLanes; ++i) {
      const ld centre = md - i + (q + 0.5L) / kPolyPieces;
      ld values[kCoefficients], cheb[kCoefficients], power[kCoefficients] = {};
      for (int k = 0; k < n; ++k)
        values[k] = phi(centre + bases.cheb[1][k] * 0.5L / kPolyPieces, md, bd);
      for (int j = 0; j < n; ++j) {
        ld s = 0;
        for (int k = 0; k < n; ++k) s += values[k] * bases.cheb[j][k];
        cheb[j] = s * 2 / n;
      }
      cheb[0] /= 2;
      // The calls' polynomial: the same series cut after degree c.
      ld cut[kCoefficients] = {};
      for (int j = 0; j < n; ++j)
        for (int k = 0; k <= j; ++k) {
          power[k] += cheb[j] * bases.power[j][k];
          if (j <= c) cut[k] += cheb[j] * bases.power[j][k];
        }
      for (int k = 0; k < n; ++k)
        poly.coef[(q * n + k) * kPolyLanes + i] = static_cast<double>(power[k]);
      for (int k = 0; k <= c; ++k)
        poly.call[(q * (c + 1) + k) * kPolyLanes + i] = static_cast<double>(cut[k]);
    }
  }
}

}  // namespace plim::fast
