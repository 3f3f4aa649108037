/*
 * Sweeps recurrence kind, size, symmetry flag, threshold and order, and for each combination
 * precomputes one transform in a fresh set. Each k_end then runs the direct and fast forms forward
 * and transposed on the same random input. The direct result is measured against the long-double
 * reference, the fast result against the direct one. The figures are printed for symmetric
 * associated transforms with a threshold below 2.
 */
#include <gtest/gtest.h>

#include "fpt/recurrences.hpp"
using namespace fpttest;
TEST(Sanity, All) {
  for (Kind kind : {Kind::legendre, Kind::monomial, Kind::jacobi, Kind::associated}) {
    for (int t : {2, 3, 5, 8}) {
      const int N = 1 << t;
      for (unsigned fl : {0u, unsigned(FPT_SYMMETRIC)}) {
        for (double th : {1000.0, 10.0, 1.0, 0.0}) {
          for (int order : {0, 1, 2, 3, 7}) {
            if (order > N) continue;
            if (kind != Kind::associated && order) continue;
            // Jacobi has nonzero beta and so no parity to exploit; with FPT_SYMMETRIC only the
            // Legendre and associated kinds run.
            if (kind != Kind::associated && kind != Kind::legendre && fl) continue;
            Recurrence r = make_recurrence(kind, N, order);
            Set s(fpt_init(order + 1, t, fl));
            const int k_start = kind == Kind::associated ? order : 0;
            fpt_precompute(s.get(), order, r.alpha.data(), r.beta.data(), r.gamma.data(), k_start,
                           th);
            // The full degree, one below it, a small degree and one just past half. For N = 8 and
            // order 7 these are 8, 7, 7 and 5, and the 5 is skipped as below k_start.
            for (int k_end : {N, N - 1, std::max(k_start, 4), N / 2 + 1}) {
              if (k_end < k_start) continue;
              for (unsigned vf : {0u, unsigned(FPT_VALUES)}) {
                auto a = random_complex(k_end - k_start + 1, 7);
                std::vector<cplx> yd(k_end + 1), yf(k_end + 1);
                fpt_trafo_direct(s.get(), order, as_fftw(a), as_fftw(yd), k_end, vf);
                fpt_trafo(s.get(), order, as_fftw(a), as_fftw(yf), k_end, vf);
                auto ref =
                    vf ? naive_values(r, k_start, k_end, a) : naive_chebyshev(r, k_start, k_end, a);
                double ed = rel_max(yd, ref), ef = rel_max(yf, yd);
                // transposed
                auto v = random_complex(k_end + 1, 9);
                std::vector<cplx> xd(a.size()), xf(a.size());
                fpt_transposed_direct(s.get(), order, as_fftw(xd), as_fftw(v), k_end, vf);
                fpt_transposed(s.get(), order, as_fftw(xf), as_fftw(v), k_end, vf);
                // Plain sums without conjugation, since the transposed form is a transpose: l and
                // ld pair T a with v, rr and rd pair a with T' v.
                cplx l = 0, rr = 0, ld = 0;
                for (size_t i = 0; i < yf.size(); ++i) {
                  l += yf[i] * v[i];
                  ld += yd[i] * v[i];
                }
                for (size_t i = 0; i < a.size(); ++i) rr += a[i] * xf[i];
                cplx rd = 0;
                for (size_t i = 0; i < a.size(); ++i) rd += a[i] * xd[i];
                double adj = std::abs(l - rr) / std::abs(l),
                       adjd = std::abs(ld - rd) / std::abs(ld);
                double et = rel_max(xf, xd);
                if (kind == Kind::associated && fl && th < 2)
                  printf(
                      "%s t=%d o=%d sym=%u th=%g k_end=%d vals=%u: direct %.2e fast %.2e adj %.2e "
                      "adjd %.2e T %.2e\n",
                      name(kind), t, order, fl, th, k_end, vf, ed, ef, adj, adjd, et);
              }
            }
          }
        }
      }
    }
  }
}
