// The stabilisation test of the precomputation: the largest |y| so far
// against |threshold|, strictly, stopping at the first node past it.
#include <gtest/gtest.h>

#include <vector>

#include "fpt/clenshaw.hpp"

namespace {

using plim::fpt::eval_clenshaw_thresh2;

// Window entries 0..2 of alpha, beta, gamma (entry 0 is never read).
struct Window {
  double alpha[3], beta[3], gamma[3];
};

TEST(StabilisationTest, ComparesMagnitudesStrictlyWithTheAbsoluteThreshold) {
  const Window w{{0, 0, 0}, {0, 2, 0}, {0, 0, 0}};  // Q_1 = 2 everywhere
  const double x[3] = {0.5, 0.0, -0.5};
  double z[3], y[3];
  struct Case {
    double threshold;
    int fires;
  };
  for (const Case c :
       {Case{2.0, 0}, Case{1.999, 1}, Case{-2.0, 0}, Case{-1.999, 1}, Case{0.0, 1}}) {
    EXPECT_EQ(eval_clenshaw_thresh2(x, z, y, 3, 1, w.alpha, w.beta, w.gamma, c.threshold), c.fires)
        << c.threshold;
  }
}

TEST(StabilisationTest, StopsAtTheFirstNodePastTheThreshold) {
  const Window w{{0, 1, 0}, {0, 1, 0}, {0, 0, 0}};  // Q_1 = x + 1
  const double x[3] = {0.5, 0.9, -0.9};
  double z[3] = {-7, -7, -7}, y[3] = {-7, -7, -7};
  EXPECT_EQ(eval_clenshaw_thresh2(x, z, y, 3, 1, w.alpha, w.beta, w.gamma, 1.6), 1);
  EXPECT_EQ(y[0], 1.5);
  EXPECT_EQ(y[1], 1.9);
  EXPECT_EQ(y[2], -7) << "later nodes stay unwritten";
  EXPECT_EQ(z[2], -7);
  // The peak persists: a later small value does not undo an earlier one.
  EXPECT_EQ(eval_clenshaw_thresh2(x, z, y, 3, 1, w.alpha, w.beta, w.gamma, 2.0), 0);
  EXPECT_EQ(y[2], 0.09999999999999998);
}

TEST(StabilisationTest, OnlyTheUpperValueIsTested) {
  // Q_2 = (alpha_1 x + beta_1)(alpha_2 x + beta_2) + gamma_2 = 0.5 while
  // z = Q^{c+1}_1 = alpha_2 x + beta_2 = 100.
  const Window w{{0, 0, 0}, {0, 0, 100}, {0, 0, 0.5}};
  const double x[2] = {0.25, -0.25};
  double z[2], y[2];
  EXPECT_EQ(eval_clenshaw_thresh2(x, z, y, 2, 2, w.alpha, w.beta, w.gamma, 1.0), 0);
  EXPECT_EQ(z[0], 100.0);
  EXPECT_EQ(y[0], 0.5);
}

TEST(StabilisationTest, DegreeZeroIsNeverTested) {
  const Window w{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  const double x[2] = {0.25, -0.25};
  double z[2] = {5, 5}, y[2] = {5, 5};
  EXPECT_EQ(eval_clenshaw_thresh2(x, z, y, 2, 0, w.alpha, w.beta, w.gamma, 0.5), 0);
  EXPECT_EQ(std::vector<double>(y, y + 2), std::vector<double>(2, 1.0));
  EXPECT_EQ(std::vector<double>(z, z + 2), std::vector<double>(2, 0.0));
}

}  // namespace
