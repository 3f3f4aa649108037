// Speed of the sparse hyperbolic-cross transform and adjoint against their
// direct sums, and how the fast forms grow with the level J, on uniform
// random nodes with the host set-up of tests/plimh/sparse_fixture.hpp
// (oversampling 2). Counters:
//   coefficients   sparse coefficients of the plan
//   nodes          M
//   ms_per_call    wall time of one call
//   ns_per_point   time per call / (coefficients + M)
// The window of the block plans is evaluated in each call ("eval"), read
// from the linear-interpolation table ("lin"), or evaluated with the nodes
// sorted and the adjoint spreading by row blocks ("sorted").
// Run at OMP_NUM_THREADS=1 and 8 (bench/run.sh); the direct sums are serial.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "../tests/plimh/sparse_fixture.hpp"
#include "plim.h"

namespace {

using plimh_fixture::Options;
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

// One live plan at a time.
SparsePlan &plan_for(const Config &c) {
  static std::unique_ptr<SparsePlan> current;
  static std::string key;
  if (!current || key != c.key()) {
    current.reset();
    Options o;
    o.d = c.d;
    o.J = c.J;
    o.m = c.m;
    o.M = c.M;
    o.core_flags = c.core_flags;
    current.reset(new SparsePlan(o));
    current->random(1);
    key = c.key();
  }
  return *current;
}

enum class Op { kTrafo, kAdjoint, kTrafoDirect, kAdjointDirect };

void run(benchmark::State &state, Config c, Op op) {
  SparsePlan &plan = plan_for(c);
  plimh_plan *p = &plan.p;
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
  }
  const double points = static_cast<double>(plan.coefficients() + plan.nodes());
  state.counters["coefficients"] = static_cast<double>(plan.coefficients());
  state.counters["nodes"] = static_cast<double>(plan.nodes());
  state.counters["ms_per_call"] = benchmark::Counter(
      1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["ns_per_point"] = benchmark::Counter(
      1e-9 * points, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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
const int registered = [] {
  const int kNodes = 10000;
  for (int m : {4, 8}) {
    for (auto [d, J] : {std::pair{2, 10}, std::pair{3, 6}}) {
      const Config c{d, J, m, kNodes, 0, "eval"};
      add(c, Op::kTrafoDirect, "trafo_direct");
      add(c, Op::kAdjointDirect, "adjoint_direct");
      for (const auto &[flags, name] :
           {std::pair{0u, "eval"}, std::pair{unsigned{PRE_LIN_PSI}, "lin"},
            std::pair{unsigned{SORT_NODES | OMP_BLOCKWISE_ADJOINT}, "sorted"}}) {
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
