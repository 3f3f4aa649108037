// The general-dimension algorithm run on one-, two- and three-dimensional
// plans agrees with the dimension paths to rounding: they differ only in
// the order of the deconvolution factors (and, for the interpolated
// window, in how the table distance is formed, equal for K a multiple of
// m+2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast_test_plans.hpp"
#include "plim/fast.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;
using plimtest::rel_error;

TEST(GeneralPath, AgreesWithTheDimensionPaths) {
  for (const auto &N : std::vector<std::vector<int>>{{40}, {16, 12}, {8, 10, 12}}) {
    for (const auto &s : plimtest::strategies()) {
      for (unsigned phi_hut : {0u, unsigned{PRE_PHI_HUT}}) {
        for (unsigned blockwise : {0u, unsigned{OMP_BLOCKWISE_ADJOINT}}) {
          Plan plan(N, 30, 3,
                    plimtest::kOwned | FFT_OUT_OF_PLACE | SORT_NODES | blockwise | phi_hut | s.bit);
          plan.random(14);
          const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
          const std::string what = std::to_string(N.size()) + " " + s.name +
                                   (phi_hut ? " PRE_PHI_HUT" : "") +
                                   (blockwise ? " blockwise" : "");
          const std::vector<cplx> path = plan.trafo();
          plan.set_f_hat(f_hat);
          plim::fast::trafo_fast<0>(plan.p);
          EXPECT_LT(rel_error(plan.f(), path), 1e-15) << what;
          plan.set_f(f);
          const std::vector<cplx> path_adj = plan.adjoint();
          plan.set_f(f);
          plim::fast::adjoint_fast<0>(plan.p);
          EXPECT_LT(rel_error(plan.f_hat(), path_adj), 1e-15) << what;
        }
      }
    }
  }
}

}  // namespace
