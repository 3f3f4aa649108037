// The parallel radix sorts against std::stable_sort, over sizes, key
// widths, key distributions and thread settings.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plim.h"
#include "support/support.hpp"

namespace {

using SortFn = void (*)(int64_t, node_index_pair *, node_index_pair *, int64_t);
struct Variant {
  const char *name;
  SortFn sort;
};

// Test names and messages show the variant by its name, not its bytes.
void PrintTo(const Variant &v, std::ostream *os) { *os << v.name; }
const Variant kVariants[] = {{"lsdf", &plim_sort_node_indices_radix_lsdf},
                             {"msdf", &plim_sort_node_indices_radix_msdf}};

enum class Keys {
  uniform,       // every key in [0, 2^(rhigh+1))
  few_distinct,  // long runs of equal keys: stability shows
  shared_top,    // all records share their top 9 key bits
  clustered,     // a narrow band somewhere in the range: skewed buckets
};
const Keys kKinds[] = {Keys::uniform, Keys::few_distinct, Keys::shared_top, Keys::clustered};

std::vector<node_index_pair> make_records(std::int64_t n, std::int64_t rhigh, Keys kind,
                                          std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  const std::uint64_t span_mask =
      rhigh >= 63 ? ~0ULL : (rhigh < 0 ? 0ULL : (2ULL << rhigh) - 1);  // 2^(rhigh+1) - 1
  auto any_key = [&] { return static_cast<std::int64_t>(gen() & span_mask); };
  std::vector<std::int64_t> pool(5);
  for (auto &p : pool) p = any_key();
  const std::int64_t band_base = any_key();
  const std::uint64_t low9 = rhigh >= 9 ? (1ULL << (rhigh - 8)) - 1 : 0ULL;
  std::vector<node_index_pair> r(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t key = 0;
    switch (kind) {
      case Keys::uniform:
        key = any_key();
        break;
      case Keys::few_distinct:
        key = pool[gen() % pool.size()];
        break;
      case Keys::shared_top:
        key = static_cast<std::int64_t>((static_cast<std::uint64_t>(band_base) & ~low9) |
                                        (gen() & low9));
        break;
      case Keys::clustered: {
        const std::uint64_t k = static_cast<std::uint64_t>(band_base) + gen() % 4096;
        key = static_cast<std::int64_t>(k > span_mask ? span_mask : k);
        break;
      }
    }
    r[static_cast<std::size_t>(i)] = {key, i};
  }
  return r;
}

// Sorts a copy of records and compares it, key and node, with the
// stable sort of the standard library. Returns an empty string on success.
std::string sort_and_compare(SortFn sort, const std::vector<node_index_pair> &records,
                             std::int64_t rhigh) {
  const std::int64_t n = static_cast<std::int64_t>(records.size());
  std::vector<node_index_pair> keys0 = records, keys1(records.size(), {-77, -77});
  sort(n, keys0.data(), keys1.data(), rhigh);
  std::vector<node_index_pair> want = records;
  std::stable_sort(
      want.begin(), want.end(),
      [](const node_index_pair &a, const node_index_pair &b) { return a.key < b.key; });
  for (std::int64_t i = 0; i < n; ++i) {
    const auto &g = keys0[static_cast<std::size_t>(i)], &w = want[static_cast<std::size_t>(i)];
    if (g.key != w.key || g.node != w.node)
      return "record " + std::to_string(i) + ": got (" + std::to_string(g.key) + ", " +
             std::to_string(g.node) + "), want (" + std::to_string(w.key) + ", " +
             std::to_string(w.node) + ")";
  }
  return {};
}

const std::int64_t kSizes[] = {1, 2, 5, 100, 257, 1000, 16384, 50000};
const std::int64_t kWidths[] = {0, 3, 8, 9, 12, 17, 26, 35, 44, 62};

// Restores the thread settings that a test changes.
class RadixSort : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    threads_ = omp_get_max_threads();
    dynamic_ = omp_get_dynamic();
    levels_ = omp_get_max_active_levels();
  }
  void TearDown() override {
    omp_set_num_threads(threads_);
    omp_set_dynamic(dynamic_);
    omp_set_max_active_levels(levels_);
  }
  // Every size, width and key distribution under the current thread setting.
  void sort_table() {
    const Variant &v = GetParam();
    std::uint64_t seed = 1;
    for (std::int64_t rhigh : kWidths)
      for (std::int64_t n : kSizes)
        for (Keys kind : kKinds) {
          const auto records = make_records(n, rhigh, kind, seed++);
          const std::string fault = sort_and_compare(v.sort, records, rhigh);
          ASSERT_EQ(fault, "") << v.name << ", n = " << n << ", rhigh = " << rhigh
                               << ", kind = " << static_cast<int>(kind)
                               << ", threads = " << omp_get_max_threads();
        }
  }

 private:
  int threads_ = 1, dynamic_ = 0, levels_ = 1;
};

TEST_P(RadixSort, MatchesStableSortForEveryTeamSize) {
  for (int threads : {1, 2, 3, 8}) {
    omp_set_num_threads(threads);
    sort_table();
  }
}

TEST_P(RadixSort, MatchesStableSortWithDynamicTeams) {
  omp_set_dynamic(1);
  omp_set_num_threads(8);
  sort_table();
}

// More threads than the counters' stack buffer holds: the rows come from
// the allocator and go back to it. (Enough records for a team of 20: a
// thread of the sort's team gets at least 2^14 of them.)
TEST_P(RadixSort, LargeTeamsTakeTheirCountersFromTheAllocator) {
  omp_set_num_threads(20);
  {
    const Variant &v = GetParam();
    plimtest::AllocCounter counter;
    for (std::int64_t rhigh : {8, 17, 35}) {
      const auto records = make_records(20 << 14, rhigh, Keys::uniform, 99);
      EXPECT_EQ(sort_and_compare(v.sort, records, rhigh), "") << v.name << ", rhigh " << rhigh;
    }
    EXPECT_GT(counter.allocations(), 0) << v.name;
    EXPECT_EQ(counter.outstanding(), 0) << v.name;
  }
}

// Called from every thread of an enclosing region, with nesting off (the
// inner team has one thread) and on (each inner team has three).
TEST_P(RadixSort, WorksInsideAParallelRegion) {
  const Variant &v = GetParam();
  for (int active_levels : {1, 2}) {
    omp_set_max_active_levels(active_levels);
    std::vector<std::string> faults(4);
#pragma omp parallel num_threads(4)
    {
      omp_set_num_threads(3);
      const int t = omp_get_thread_num();
      const std::int64_t rhigh = 20 + 7 * t;
      const auto records = make_records(40000 + 1000 * t, rhigh, Keys::few_distinct, 7 + t);
      faults[static_cast<std::size_t>(t)] = sort_and_compare(v.sort, records, rhigh);
    }
    for (const auto &f : faults) EXPECT_EQ(f, "") << v.name << ", levels " << active_levels;
  }
}

TEST_P(RadixSort, NoRecordsTouchesNothing) {
  const Variant &v = GetParam();
  for (std::int64_t rhigh : {-1, 0, 8, 17, 62}) {
    node_index_pair a = {5, 6}, b = {7, 8};
    v.sort(0, &a, &b, rhigh);
    EXPECT_EQ(a.key, 5);
    EXPECT_EQ(a.node, 6);
    EXPECT_EQ(b.key, 7);
    EXPECT_EQ(b.node, 8);
  }
}

// No key bit to look at: the records stay as they are, whatever the keys.
TEST_P(RadixSort, NegativeTopBitLeavesTheRecords) {
  {
    const Variant &v = GetParam();
    const auto records = make_records(1000, 40, Keys::uniform, 3);
    auto keys0 = records;
    std::vector<node_index_pair> keys1(records.size());
    v.sort(static_cast<std::int64_t>(keys0.size()), keys0.data(), keys1.data(), -1);
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(keys0[i].key, records[i].key) << v.name;
      ASSERT_EQ(keys0[i].node, records[i].node) << v.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, RadixSort, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
