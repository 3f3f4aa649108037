// Speed of the sparse hyperbolic-cross transform and adjoint against their
// direct sums, and how the fast forms grow with the level J, on uniform
// random nodes with the host set-up of tests/plimh/sparse_fixture.hpp
// (oversampling 2). Counters:
//   coefficients   sparse coefficients of the plan
//   nodes          M
//   ms_per_call    wall time of one call
//   ns_per_point   time per call / (coefficients + M)
// The window of the block plans is evaluated in each call ("eval"), the
// same with the nodes sorted and the adjoint spreading by row blocks
// ("sorted"), or interpolated in a table of 4096 steps per grid step with
// sorted nodes ("lin_sorted").
//   rel_error      of the fast forms against the direct sums of the level
//   core_calls     core transforms over all nodes in one fast call
//   direct_terms   per node, the terms of the blocks left to direct sums
// Run at OMP_NUM_THREADS=1 and 8 (bench/run.sh); the direct sums are serial.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tests/plimh/sparse_fixture.hpp"
#include "plim.h"

namespace {

using plimh_fixture::Options;
using plimh_fixture::rel_error;
using plimh_fixture::SparsePlan;

struct Config {
  int d, J, m, M;
  unsigned core_flags;
  std::string window;
  std::string key() const {
    return "d" + std::to_string(d) + "/J" + std::to_string(J) + "/m" + std::to_string(m) + "/M" +
           std::to_string(M) + "/" + window;
  }
};

// One live plan at a time, with the coefficients and samples it started
// from: every benchmark starts from the same input, whatever ran before.
struct Entry {
  std::unique_ptr<SparsePlan> plan;
  std::vector<plimh_fixture::cplx> f_hat, f;
};

Entry &plan_for(const Config &c) {
  static Entry current;
  static std::string key;
  if (!current.plan || key != c.key()) {
    current.plan.reset();
    Options o = plimh_fixture::options(c.d, c.J, c.m, c.M, c.core_flags);
    // 4096 table steps per grid step: interpolation errors near 1e-8.
    if (c.core_flags & PRE_LIN_PSI) o.K = (c.m + 2) << 12;
    current.plan.reset(new SparsePlan(o));
    current.plan->random(1);
    current.f_hat = current.plan->f_hat();
    std::mt19937_64 gen(2);
    std::uniform_real_distribution<double> u(-1, 1);
    current.f.resize(static_cast<std::size_t>(c.M));
    for (auto &v : current.f) v = {u(gen), u(gen)};
    key = c.key();
  }
  current.plan->set_f_hat(current.f_hat);
  current.plan->set_f(current.f);
  return current;
}

enum class Op { kTrafo, kAdjoint, kTrafoDirect, kAdjointDirect };

// The direct results of each level, for the error of the fast forms.
std::map<std::string, std::vector<plimh_fixture::cplx>> &references() {
  static std::map<std::string, std::vector<plimh_fixture::cplx>> r;
  return r;
}

// The work of one fast call, from the block shapes of include/plim.h: the
// core transforms it runs over all M nodes (a short block runs one per
// slice of its short sides) and the terms of the blocks left to direct sums,
// per node.
struct Work {
  double core_calls = 0, direct_terms = 0;
};

Work fast_work(const Config &c) {
  const int d = c.d, J = c.J, m = c.m, g = (J + 1) / 2;
  const auto p2 = [](int e) { return static_cast<double>(std::int64_t{1} << e); };
  Work w;
  const int side = J - g + 1;
  if (m < p2(side))
    w.core_calls += 1;
  else
    w.direct_terms += std::pow(p2(side), d);
  for (int l = 0; l <= g; ++l) {
    const int s = std::min(l, J - l);
    const double blocks = 2.0 * d;
    double N[3] = {p2(s), p2(J - s), 1};
    if (d == 3) N[1] = p2(J - l) < p2(l) ? p2(J - s) : p2(s), N[2] = p2(J - s);
    if (m < N[0])
      w.core_calls += blocks;
    else if (m < N[1])
      w.core_calls += blocks * N[0];
    else if (d == 3 && m < N[2])
      w.core_calls += blocks * N[0] * N[1];
    else
      w.direct_terms += blocks * N[0] * N[1] * N[2];
  }
  return w;
}

void run(benchmark::State &state, Config c, Op op) {
  SparsePlan &plan = *plan_for(c).plan;
  plimh_plan *p = &plan.p;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    switch (op) {
      case Op::kTrafo:
        plimh_trafo(p);
        break;
      case Op::kAdjoint:
        plimh_adjoint(p);
        break;
      case Op::kTrafoDirect:
        plimh_trafo_direct(p);
        break;
      case Op::kAdjointDirect:
        plimh_adjoint_direct(p);
        break;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  const double per_call = total / static_cast<double>(state.iterations());
  const double points = static_cast<double>(plan.coefficients() + plan.nodes());
  state.counters["coefficients"] = static_cast<double>(plan.coefficients());
  state.counters["nodes"] = static_cast<double>(plan.nodes());
  state.counters["ms_per_call"] = 1e3 * per_call;
  state.counters["ns_per_point"] = 1e9 * per_call / points;
  if (op == Op::kTrafo || op == Op::kAdjoint) {
    const Work w = fast_work(c);
    state.counters["core_calls"] = w.core_calls;
    state.counters["direct_terms"] = w.direct_terms;
  }

  const bool adjoint = op == Op::kAdjoint || op == Op::kAdjointDirect;
  const std::string level = std::to_string(c.d) + "/" + std::to_string(c.J) + (adjoint ? "a" : "t");
  const auto out = adjoint ? plan.f_hat() : plan.f();
  if (op == Op::kTrafoDirect || op == Op::kAdjointDirect) {
    references()[level] = out;
  } else if (references().count(level)) {
    state.counters["rel_error"] = rel_error(out, references()[level]);
  }
}

void add(const Config &c, Op op, const char *what) {
  benchmark::RegisterBenchmark((std::string(what) + "/" + c.key()).c_str(), run, c, op)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

// Fast and direct at the two target levels (d = 2, J = 10: 28672
// coefficients; d = 3, J = 6: 9856) with 10^4 nodes, so that a serial direct
// call stays within seconds; the fast forms alone over the levels, with the
// same nodes, for their growth with J.
constexpr unsigned kSorted = SORT_NODES | OMP_BLOCKWISE_ADJOINT;

const int registered = [] {
  const int kNodes = 10000;
  for (auto [d, J] : {std::pair{2, 10}, std::pair{3, 6}}) {
    // The direct sums do not depend on the window; they run first, so that
    // every fast form of the level gets its error.
    const Config c{d, J, 8, kNodes, 0, "eval"};
    add(c, Op::kTrafoDirect, "trafo_direct");
    add(c, Op::kAdjointDirect, "adjoint_direct");
    for (int m : {4, 8}) {
      for (const auto &[flags, name] : {std::pair{0u, "eval"}, std::pair{kSorted, "sorted"},
                                        std::pair{kSorted | PRE_LIN_PSI, "lin_sorted"}}) {
        const Config v{d, J, m, kNodes, flags, name};
        add(v, Op::kTrafo, "trafo");
        add(v, Op::kAdjoint, "adjoint");
      }
    }
  }
  for (int J = 2; J <= 10; ++J) {
    add({2, J, 8, kNodes, 0, "eval"}, Op::kTrafo, "trafo");
    add({2, J, 8, kNodes, 0, "eval"}, Op::kAdjoint, "adjoint");
  }
  for (int J = 1; J <= 6; ++J) {
    add({3, J, 8, kNodes, 0, "eval"}, Op::kTrafo, "trafo");
    add({3, J, 8, kNodes, 0, "eval"}, Op::kAdjoint, "adjoint");
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
