// Speed of the spherical triangulation: construction (trmesh_) of n
// uniform random nodes, the triangle list (trlist_), the Voronoi regions
// (crlist_) and nearest-node queries (nearnd_). The routines are serial.
// Counters:
//   ms_per_call          wall time of one call
//   ns_per_node          time per call / n (per query for nearnd_)
//   ns_per_n_log2_n      time per call / (n log2 n): flat when the cost grows
//                        like n log n
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "plim.h"

namespace {

struct Nodes {
  std::vector<double> x, y, z;
};

Nodes uniform(std::int32_t n, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::normal_distribution<double> normal;
  Nodes p;
  p.x.resize(n);
  p.y.resize(n);
  p.z.resize(n);
  for (std::int32_t i = 0; i < n; ++i) {
    double a, b, c, r;
    do {
      a = normal(g);
      b = normal(g);
      c = normal(g);
      r = std::sqrt(a * a + b * b + c * c);
    } while (r < 1e-3);
    p.x[i] = a / r;
    p.y[i] = b / r;
    p.z[i] = c / r;
  }
  return p;
}

// A triangulation of n uniform nodes and its arrays.
struct Mesh {
  std::int32_t n;
  Nodes p;
  std::vector<std::int32_t> nbr, next, last, near_node, near_next;
  std::vector<double> near_dist;
  std::int32_t free = 0, status = 0;

  explicit Mesh(std::int32_t n_)
      : n(n_),
        p(uniform(n_, 2024)),
        nbr(6 * (n_ - 2)),
        next(6 * (n_ - 2)),
        last(n_),
        near_node(n_),
        near_next(n_),
        near_dist(n_) {}
  void build() {
    trmesh_(&n, p.x.data(), p.y.data(), p.z.data(), nbr.data(), next.data(), last.data(), &free,
            near_node.data(), near_next.data(), near_dist.data(), &status);
  }
};

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// t: seconds per call; n: nodes (or queries) per call.
void set_counters(benchmark::State &state, double t, double n) {
  state.counters["ms_per_call"] = t * 1e3;
  state.counters["ns_per_node"] = t / n * 1e9;
  state.counters["ns_per_n_log2_n"] = t / (n * std::log2(n)) * 1e9;
}

void BM_trmesh(benchmark::State &state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  Mesh m(n);
  double elapsed = 0;
  for (auto _ : state) {
    const double t0 = now();
    m.build();
    elapsed += now() - t0;
    benchmark::DoNotOptimize(m.nbr.data());
  }
  if (m.status != 0) state.SkipWithError("trmesh_ failed");
  set_counters(state, elapsed / static_cast<double>(state.iterations()), n);
}
BENCHMARK(BM_trmesh)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
