// For the internal tests: whole teams for the small plans of a test (teams
// not sized by the work, so that each plan runs on the team it asks for),
// and on leaving the sizing by work and the widest node kernels again.
#pragma once

#include "plim/node_kernels_table.hpp"
#include "util/util.hpp"

namespace plimtest {

class WholeTeams {
 public:
  WholeTeams() { plim::set_teams_by_work(false); }
  ~WholeTeams() {
    plim::set_teams_by_work(true);
    plim::fast::select_node_kernels(plim::fast::node_kernel_levels() - 1);
  }
  WholeTeams(const WholeTeams &) = delete;
  WholeTeams &operator=(const WholeTeams &) = delete;
};

}  // namespace plimtest
