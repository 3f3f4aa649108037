// Set-up of a sine plan: the simple, dimension and guru forms.
#include "plimc/trig_setup.hpp"

namespace plim::trig {
template void init_default<plims_plan>(plims_plan &, int, const int *, int);
template void init_guru<plims_plan>(plims_plan &, int, const int *, int, const int *, int, unsigned,
                                    unsigned);
}  // namespace plim::trig

extern "C" {
void plims_init(plims_plan *p, int d, int *N, int node_count) {
  plim::trig::init_default(*p, d, N, node_count);
}
void plims_init_1d(plims_plan *p, int N0, int node_count) {
  const int N[] = {N0};
  plim::trig::init_default(*p, 1, N, node_count);
}
void plims_init_2d(plims_plan *p, int N0, int N1, int node_count) {
  const int N[] = {N0, N1};
  plim::trig::init_default(*p, 2, N, node_count);
}
void plims_init_3d(plims_plan *p, int N0, int N1, int N2, int node_count) {
  const int N[] = {N0, N1, N2};
  plim::trig::init_default(*p, 3, N, node_count);
}
void plims_init_guru(plims_plan *p, int d, int *N, int node_count, int *n, int m, unsigned flags,
                     unsigned fftw_flags) {
  plim::trig::init_guru(*p, d, N, node_count, n, m, flags, fftw_flags);
}
}
