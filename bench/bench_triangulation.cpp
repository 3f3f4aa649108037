// Speed of the spherical triangulation: construction (trmesh_) of n
// uniform random nodes, and of ordered inputs beside the same points
// shuffled (the construction should not care); the triangle list (trlist_,
// nrow 6 or 9), the Voronoi regions (crlist_) and 10^5 nearest-node
// queries (nearnd_) on the triangulation of n nodes, from a fixed start
// node and from the previous answer. The routines are serial. Counters:
//   ms_per_call          wall time of one call (of all queries for nearnd_)
//   ns_per_node          time per call / n (per query for nearnd_)
//   ns_per_n_log2_n      time per call / (n log2 n): flat when the cost grows
//                        like n log n
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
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

// The nodes in the order of `order` (a permutation of 0..n-1).
Nodes permuted(const Nodes &p, const std::vector<std::int32_t> &order) {
  Nodes q;
  for (const std::int32_t i : order) {
    q.x.push_back(p.x[i]);
    q.y.push_back(p.y[i]);
    q.z.push_back(p.z[i]);
  }
  return q;
}

// The nodes sorted by key(x, y, z), smallest first.
template <class Key>
Nodes sorted(const Nodes &p, Key key) {
  std::vector<std::int32_t> order(p.x.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<double> k(order.size());
  for (const std::int32_t i : order) k[i] = key(p.x[i], p.y[i], p.z[i]);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return k[a] < k[b]; });
  return permuted(p, order);
}

Nodes shuffled(const Nodes &p) {
  std::vector<std::int32_t> order(p.x.size());
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937_64(99));
  return permuted(p, order);
}

// A latitude-longitude grid of nlat rings of nlon nodes and both poles,
// pole, ring after ring, pole: every cell has four cocircular corners.
Nodes grid(std::int32_t nlat, std::int32_t nlon) {
  Nodes p;
  auto add = [&](double lat, double lon) {
    p.x.push_back(std::cos(lat) * std::cos(lon));
    p.y.push_back(std::cos(lat) * std::sin(lon));
    p.z.push_back(std::sin(lat));
  };
  add(M_PI / 2, 0);
  for (std::int32_t i = 1; i <= nlat; ++i) {
    for (std::int32_t j = 0; j < nlon; ++j) {
      add(M_PI / 2 - M_PI * i / (nlat + 1), 2 * M_PI * j / nlon);
    }
  }
  add(-M_PI / 2, 0);
  return p;
}

// Uniform on the cap of angular radius r round the north pole.
Nodes cap(std::int32_t n, double r, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::uniform_real_distribution<double> u(0, 1);
  const double zmin = std::cos(r);
  Nodes p;
  for (std::int32_t i = 0; i < n; ++i) {
    const double z = zmin + (1 - zmin) * u(g), phi = 2 * M_PI * u(g), s = std::sqrt(1 - z * z);
    p.x.push_back(s * std::cos(phi));
    p.y.push_back(s * std::sin(phi));
    p.z.push_back(z);
  }
  return p;
}

// The ordered inputs: the points and their order.
enum Input { kSortedByZ, kGridRings, kClusterSwept, kBands };
const char *const kInputNames[] = {"uniform sorted by z", "lat-lon grid in ring order",
                                   "cap of 1e-3 rad swept in x",
                                   "uniform in 100 latitude bands, by longitude"};

Nodes ordered(Input input, std::int32_t n, std::uint64_t seed = 2024) {
  switch (input) {
    case kSortedByZ:
      return sorted(uniform(n, seed), [](double, double, double z) { return z; });
    case kGridRings: {
      const auto nlat = static_cast<std::int32_t>(std::sqrt(n / 2.0));
      return grid(nlat, (n - 2) / nlat);
    }
    case kClusterSwept:
      return sorted(cap(n, 1e-3, seed), [](double x, double, double) { return x; });
    case kBands:
      // Band by latitude, then by longitude within a band: consecutive
      // nodes are close, and every band sweeps round the sphere.
      return sorted(uniform(n, seed), [](double x, double y, double z) {
        const double band = std::floor((std::asin(z) / M_PI + 0.5) * 100);
        return band * 10 + std::atan2(y, x);
      });
  }
  return {};
}

// A triangulation of n nodes (uniform ones unless given) and its arrays.
struct Mesh {
  std::int32_t n;
  Nodes p;
  std::vector<std::int32_t> nbr, next, last, near_node, near_next;
  std::vector<double> near_dist;
  std::int32_t free = 0, status = 0;

  explicit Mesh(std::int32_t n_) : Mesh(uniform(n_, 2024)) {}
  explicit Mesh(Nodes p_)
      : n(static_cast<std::int32_t>(p_.x.size())),
        p(std::move(p_)),
        nbr(6 * (n - 2)),
        next(6 * (n - 2)),
        last(n),
        near_node(n),
        near_next(n),
        near_dist(n) {}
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

void time_trmesh(benchmark::State &state, Mesh &m) {
  const std::int32_t n = m.n;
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

void BM_trmesh(benchmark::State &state) {
  Mesh m(static_cast<std::int32_t>(state.range(0)));
  time_trmesh(state, m);
}
BENCHMARK(BM_trmesh)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An ordered input (range 0), n nodes (range 1), in its order (range 2 = 0)
// or shuffled (1).
void BM_trmesh_ordered(benchmark::State &state) {
  const auto input = static_cast<Input>(state.range(0));
  const Nodes p = ordered(input, static_cast<std::int32_t>(state.range(1)));
  Mesh m(state.range(2) ? shuffled(p) : p);
  state.SetLabel(std::string(kInputNames[input]) + (state.range(2) ? ", shuffled" : ""));
  time_trmesh(state, m);
}
BENCHMARK(BM_trmesh_ordered)
    ->ArgNames({"input", "n", "shuffled"})
    ->ArgsProduct({{kSortedByZ}, {100000, 1000000}, {0, 1}})
    ->ArgsProduct({{kGridRings, kClusterSwept}, {100000}, {0, 1}})
    ->ArgsProduct({{kBands}, {1000000}, {0, 1}})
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

// 10^5 queries on n nodes (range 0): uniform random ones from node 1
// (range 1 = 0) or each from the previous answer (1); or ordered along
// latitude bands, each from the previous answer (2), where consecutive
// answers are neighbours.
void BM_nearnd(benchmark::State &state) {
  const Mesh &m = built(static_cast<std::int32_t>(state.range(0)));
  const std::int64_t mode = state.range(1);
  const Nodes queries = mode == 2 ? ordered(kBands, 100000, 7) : uniform(100000, 7);
  const auto count = static_cast<std::int32_t>(queries.x.size());
  state.SetLabel(mode == 0   ? "random, from node 1"
                 : mode == 1 ? "random, from the previous answer"
                             : "ordered, from the previous answer");
  double elapsed = 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    std::int32_t start = 1;
    const double t0 = now();
    for (std::int32_t q = 0; q < count; ++q) {
      const double p[3] = {queries.x[q], queries.y[q], queries.z[q]};
      double arc;
      const std::int32_t node = nearnd_(p, &start, &m.n, m.p.x.data(), m.p.y.data(), m.p.z.data(),
                                        m.nbr.data(), m.next.data(), m.last.data(), &arc);
      if (mode != 0) start = node;
      found += node > 0;
    }
    elapsed += now() - t0;
  }
  if (found != count * static_cast<std::int64_t>(state.iterations())) {
    state.SkipWithError("nearnd_ failed");
  }
  set_counters(state, elapsed / static_cast<double>(state.iterations()), count);
}
BENCHMARK(BM_nearnd)
    ->ArgNames({"n", "start"})
    ->ArgsProduct({{100000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
