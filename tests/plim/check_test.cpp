// The validator: each problem's message, in the order in which they are
// looked for, and the boundaries of the node range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "plim.h"

namespace {

// The table test compares these by content with EXPECT_STREQ, so any change of wording in
// plim_check, even of case or a full stop, fails it.
constexpr const char *kNoF = "Member f not initialized.";
constexpr const char *kNoX = "Member x not initialized.";
constexpr const char *kNoFHat = "Member f_hat not initialized.";
constexpr const char *kLin = "Number of nodes too small to use PRE_LIN_PSI.";
constexpr const char *kRange = "ths->x out of range [-0.5,0.5)";
constexpr const char *kSigma = "Oversampling factor too small";
constexpr const char *kOdd = "polynomial degree N has to be even";
constexpr const char *kNoPsi = "Member psi not initialized.";

// A valid two-dimensional plan whose record each case changes in a copy;
// the copy's size arrays are its own, so the plan stays releasable.
class Check : public ::testing::Test {
 protected:
  // Two dimensions times three nodes give six coordinates, so the cases may index x from 0 to 5.
  static constexpr int kNodes = 3;
  void SetUp() override {
    int N[] = {8, 8}, n[] = {16, 16};
    plim_init_lin(&plan_, 2, N, kNodes, n, 2, 100, PRE_PSI | MALLOC_X | MALLOC_F_HAT | MALLOC_F,
                  0x41);
    // The coordinates run from -0.4 to 0.1, all inside [-0.5, 0.5), so the unchanged plan passes
    // the range check.
    for (int i = 0; i < 2 * kNodes; ++i) plan_.x[i] = -0.4 + 0.1 * i;
    // Needs the nodes set above, since the window values depend on them.
    plim_precompute_one_psi(&plan_);
  }
  void TearDown() override { plim_finalize(&plan_); }

  // The copy is shallow: f, f_hat and psi still point into plan_. A change may therefore replace
  // those pointers but must not write through them, and q must not be finalized.
  const char *check(const std::function<void(plim_plan &)> &change) {
    plim_plan q = plan_;
    // Refilled at every call, so a value one case writes into x, N or sigma does not reach the
    // next case.
    x_.assign(plan_.x, plan_.x + 2 * kNodes);
    N_.assign(plan_.N, plan_.N + 2);
    sigma_.assign(plan_.sigma, plan_.sigma + 2);
    q.x = x_.data();
    q.N = N_.data();
    q.sigma = sigma_.data();
    // Runs after the pointers are redirected, so that a case can set q.x to null or write q.N[1]
    // without touching plan_.
    change(q);
    return plim_check(&q);
  }

  plim_plan plan_{};
  // A table as set-up leaves it: its first entry NaN.
  std::vector<double> unfilled_ = std::vector<double>(2 * kNodes * 6, std::nan(""));
  std::vector<double> x_, sigma_;
  std::vector<std::int64_t> N_;
};

// Cases with two faults pin the order. An odd N_0 wins over a bad sigma_1, yet a bad sigma_0 wins
// over an odd N_0: each dimension is finished, sigma first, before the next one starts. With m =
// -1 a node has 2m + 2 = 0 table entries, so the NaN is not looked at.
TEST_F(Check, MessagesInTheirOrder) {
  // Comparisons with NaN are false, so a test of the form x < -0.5 || x >= 0.5 would let this node
  // through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A null want means that the plan must be accepted.
  struct Case {
    std::string name;
    std::function<void(plim_plan &)> change;
    const char *want;
  } cases[] = {
      {"valid plan", [](plim_plan &) {}, nullptr},
      {"f, x and f_hat null", [](plim_plan &q) { q.f = nullptr, q.x = nullptr, q.f_hat = nullptr; },
       kNoF},
      {"only f set", [](plim_plan &q) { q.x = nullptr, q.f_hat = nullptr; }, kNoX},
      {"f_hat null", [](plim_plan &q) { q.f_hat = nullptr; }, kNoFHat},
      {"f null before a bad node", [](plim_plan &q) { q.f = nullptr, q.x[0] = 0.5; }, kNoF},
      {"fewer table intervals than nodes",
       [](plim_plan &q) { q.flags |= PRE_LIN_PSI, q.K = kNodes - 1; }, kLin},
      {"as many table intervals as nodes",
       [](plim_plan &q) { q.flags |= PRE_LIN_PSI, q.K = kNodes; }, nullptr},
      {"small K without the linear table", [](plim_plan &q) { q.K = 1; }, nullptr},
      {"table length before the node range",
       [](plim_plan &q) { q.flags |= PRE_LIN_PSI, q.K = 0, q.x[1] = 0.5; }, kLin},
      {"node at -0.5", [](plim_plan &q) { q.x[3] = -0.5; }, nullptr},
      {"node just below 0.5", [](plim_plan &q) { q.x[5] = std::nextafter(0.5, 0.0); }, nullptr},
      {"node at 0.5", [](plim_plan &q) { q.x[5] = 0.5; }, kRange},
      {"node just below -0.5", [](plim_plan &q) { q.x[0] = std::nextafter(-0.5, -1.0); }, kRange},
      {"node NaN", [nan](plim_plan &q) { q.x[2] = nan; }, kRange},
      {"node infinite", [](plim_plan &q) { q.x[4] = -HUGE_VAL; }, kRange},
      {"node range before the sizes",
       [](plim_plan &q) { q.x[1] = 0.7, q.sigma[0] = 1.0, q.N[0] = 7; }, kRange},
      {"sigma_0 = 1", [](plim_plan &q) { q.sigma[0] = 1.0; }, kSigma},
      {"sigma_1 below 1", [](plim_plan &q) { q.sigma[1] = 0.5; }, kSigma},
      {"N_1 odd", [](plim_plan &q) { q.N[1] = 9; }, kOdd},
      {"N_0 odd before sigma_1", [](plim_plan &q) { q.N[0] = 7, q.sigma[1] = 1.0; }, kOdd},
      {"sigma_0 before N_0 odd", [](plim_plan &q) { q.N[0] = 7, q.sigma[0] = 0.9; }, kSigma},
      {"table never filled", [this](plim_plan &q) { q.psi = unfilled_.data(); }, kNoPsi},
      {"the sizes before an unfilled table",
       [this](plim_plan &q) { q.psi = unfilled_.data(), q.N[1] = 9; }, kOdd},
      {"an unfilled table of no entries",
       [this](plim_plan &q) { q.psi = unfilled_.data(), q.m = -1; }, nullptr},
      {"no table bit", [this](plim_plan &q) { q.psi = unfilled_.data(), q.flags &= ~PRE_PSI; },
       nullptr},
  };
  for (const auto &c : cases) {
    const char *got = check(c.change);
    // The failure text is streamed only when got is not null.
    if (c.want == nullptr)
      EXPECT_EQ(got, nullptr) << c.name << ": " << got;
    else
      EXPECT_STREQ(got, c.want) << c.name;
  }
}

}  // namespace
