// The 256-bit kernels give the two-lane kernels' results to the bit: the
// gather in batches of eight against batches of four, the plain spreading
// two points at a time against one, over every fixed width, a width chosen
// at run time, windows that wrap, and several thread counts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fast_test_plans.hpp"
#include "plim/wide_kernels.hpp"

namespace {

using plimtest::cplx;
using plimtest::Plan;

bool same_bits(const std::vector<cplx> &a, const std::vector<cplx> &b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(cplx)) == 0;
}

// Restores the processor's choice after a test.
class KernelChoice {
 public:
  KernelChoice() : saved_(plim::fast::wide_kernels_enabled()) {}
  ~KernelChoice() { plim::fast::wide_kernels_enabled() = saved_; }
  bool available() const { return saved_; }

 private:
  bool saved_;
};

TEST(WideKernels, SameBitsAsTheTwoLaneKernels) {
  KernelChoice choice;
  if (!choice.available()) GTEST_SKIP() << "no 256-bit registers on this processor";
  const std::vector<std::vector<int>> sizes = {{40}, {20, 24}, {12, 14, 16}};
  for (const auto &N : sizes) {
    for (int m = 2; m <= 9; ++m) {
      for (unsigned window : {unsigned{PRE_PSI}, 0u}) {
        for (int threads : {1, 3}) {
          plimtest::Threads team(threads);
          Plan plan(N, 37, m, plimtest::kOwned | SORT_NODES | OMP_BLOCKWISE_ADJOINT | window);
          plan.random(5 + m);
          const std::vector<cplx> f_hat = plan.f_hat(), f = plan.f();
          std::vector<cplx> trafo[2], adjoint[2];
          for (int wide = 0; wide < 2; ++wide) {
            plim::fast::wide_kernels_enabled() = wide == 1;
            plan.set_f_hat(f_hat);
            trafo[wide] = plan.trafo();
            plan.set_f(f);
            adjoint[wide] = plan.adjoint();
          }
          const std::string what = std::to_string(N.size()) + "-d m=" + std::to_string(m) +
                                   (window ? " PRE_PSI" : " evaluated") +
                                   " threads=" + std::to_string(threads);
          EXPECT_TRUE(same_bits(trafo[0], trafo[1])) << what;
          EXPECT_TRUE(same_bits(adjoint[0], adjoint[1])) << what;
        }
      }
    }
  }
}

}  // namespace
