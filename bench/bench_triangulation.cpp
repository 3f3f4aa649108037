// Speed of the spherical triangulation: construction (trmesh_) of n
// uniform random nodes, the triangle list (trlist_, nrow 6 or 9), the
// Voronoi regions (crlist_) and 10^5 nearest-node queries (nearnd_) on the
// triangulation of n nodes. The routines are serial. Counters:
//   ms_per_call          wall time of one call (of all queries for nearnd_)
//   ns_per_node          time per call / n (per query for nearnd_)
//   ns_per_n_log2_n      time per call / (n log2 n): flat when the cost grows
//                        like n log n
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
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

// One mesh of n nodes for the queries, built once.
const Mesh &built(std::int32_t n) {
  static std::map<std::int32_t, std::unique_ptr<Mesh>> meshes;
  auto &m = meshes[n];
  if (!m) {
    m = std::make_unique<Mesh>(n);
    m->build();
  }
  return *m;
}

void BM_trlist(benchmark::State &state) {
  const Mesh &m = built(static_cast<std::int32_t>(state.range(0)));
  const std::int32_t nrow = static_cast<std::int32_t>(state.range(1));
  std::vector<std::int32_t> ltri(static_cast<std::size_t>(nrow) * 2 * m.n);
  std::int32_t nt = 0, status = 0;
  double elapsed = 0;
  for (auto _ : state) {
    const double t0 = now();
    trlist_(&m.n, m.nbr.data(), m.next.data(), m.last.data(), &nrow, &nt, ltri.data(), &status);
    elapsed += now() - t0;
    benchmark::DoNotOptimize(ltri.data());
  }
  if (status != 0) state.SkipWithError("trlist_ failed");
  set_counters(state, elapsed / static_cast<double>(state.iterations()), m.n);
}
BENCHMARK(BM_trlist)
    ->Args({100000, 6})
    ->Args({100000, 9})
    ->Args({1000000, 9})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// crlist_ rewrites nbr_next and nbr_free: every call starts from copies,
// made outside the timed part.
void BM_crlist(benchmark::State &state) {
  const Mesh &m = built(static_cast<std::int32_t>(state.range(0)));
  const std::int32_t ncol = 0;
  std::vector<std::int32_t> next, last, listc(m.nbr.size()), ltri(1);
  std::vector<double> xc(2 * m.n), yc(2 * m.n), zc(2 * m.n), rc(2 * m.n);
  std::int32_t free = 0, nb = 0, status = 0;
  double elapsed = 0;
  for (auto _ : state) {
    next = m.next;
    last = m.last;
    free = m.free;
    const double t0 = now();
    crlist_(&m.n, &ncol, m.p.x.data(), m.p.y.data(), m.p.z.data(), m.nbr.data(), last.data(),
            next.data(), &free, ltri.data(), listc.data(), &nb, xc.data(), yc.data(), zc.data(),
            rc.data(), &status);
    elapsed += now() - t0;
    benchmark::DoNotOptimize(xc.data());
  }
  if (status != 0) state.SkipWithError("crlist_ failed");
  set_counters(state, elapsed / static_cast<double>(state.iterations()), m.n);
}
BENCHMARK(BM_crlist)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10^5 random queries, each starting at the previous answer.
void BM_nearnd(benchmark::State &state) {
  const Mesh &m = built(static_cast<std::int32_t>(state.range(0)));
  const Nodes queries = uniform(100000, 7);
  const auto count = static_cast<std::int32_t>(queries.x.size());
  double elapsed = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    std::int32_t start = 1;
    const double t0 = now();
    for (std::int32_t q = 0; q < count; ++q) {
      const double p[3] = {queries.x[q], queries.y[q], queries.z[q]};
      double arc;
      start = nearnd_(p, &start, &m.n, m.p.x.data(), m.p.y.data(), m.p.z.data(), m.nbr.data(),
                      m.next.data(), m.last.data(), &arc);
      found += start > 0;
    }
    elapsed += now() - t0;
  }
  if (found != count * static_cast<std::int64_t>(state.iterations())) {
    state.SkipWithError("nearnd_ failed");
  }
  set_counters(state, elapsed / static_cast<double>(state.iterations()), count);
}
BENCHMARK(BM_nearnd)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
