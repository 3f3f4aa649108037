// Workspaces of the polynomial transforms outside a set's own arrays.
#include "fpt/set.hpp"

namespace plim::fpt {

namespace {

// P >= k_end + 1 and >= 4: the longest array of any call (the cascade's
// W and R hold 2 Nk <= 2P values, its operands Nk, its fold area 4 Nk; the
// direct forms' coefficient output Nk' <= P, their buffer and nodes
// k_end + 1).
index workspace_unit(int K) {
  const index P = next_power_of_2(index{K < 3 ? 3 : K} + 1);
  return P < 4 ? 4 : P;
}

}  // namespace

std::int64_t workspace_values(int K) {
  const index P = workspace_unit(K);
  return 12 * P + P / 2 + 8;
}

std::int64_t longest_transform(int K) { return workspace_unit(K); }

Workspace workspace_in(fftw_complex *block, int K) {
  const index P = workspace_unit(K);
  Workspace ws{};
  ws.work = block;
  ws.result = ws.work + 2 * P;
  ws.a = ws.result + 2 * P;
  ws.b = ws.a + P;
  ws.c = ws.b + P;
  ws.folds = ws.c + P;
  ws.direct_buffer = ws.folds + 4 * P;
  ws.direct_nodes = &(ws.direct_buffer + P + 4)[0][0];
  return ws;
}

}  // namespace plim::fpt
