// Where each pair (k, m) of the SO(3) coefficient layout begins: the
// closed form against a walk over the layout, k outermost, m next, each
// pair holding the degrees max(|k|, |m|)..N.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plimr/plimr.hpp"

namespace {

TEST(So3Pairs, PositionIsTheCountOfEveryDegreeBefore) {
  for (std::int64_t N : {0, 1, 2, 3, 8, 13, 40}) {
    std::int64_t pos = 0;
    for (std::int64_t k = -N; k <= N; ++k)
      for (std::int64_t m = -N; m <= N; ++m) {
        ASSERT_EQ(plim::so3::pair_position(N, k, m), pos) << "N " << N << " k " << k << " m " << m;
        pos += N - std::max(std::abs(k), std::abs(m)) + 1;
      }
    EXPECT_EQ(pos, plim::so3::coefficient_count(N));
  }
}

}  // namespace
