// Stages of many calls: the area's layout and the team.
#include "fpt/stage.hpp"

#include <omp.h>

namespace plim::fpt {

std::int64_t Stage::shared_values(int K) {
  return whole_lines(CosineTables::values(longest_transform(K)));
}

std::int64_t Stage::slice_values(int K, std::int64_t extra_values) {
  return whole_lines(workspace_values(K)) + whole_lines(extra_values);
}

bool Stage::fits(std::int64_t area_values, int K, std::int64_t extra_values) {
  // An area smaller than the tables gives a negative difference, which also fails the test.
  return area_values - shared_values(K) >= slice_values(K, extra_values);
}

Stage::Stage(fftw_complex *area, std::int64_t area_values, int K, std::int64_t extra_values)
    : area_(area), K_(K), slice_(slice_values(K, extra_values)) {
  // Returning here leaves tables_ empty, which is what makes usable() false.
  if (!area || !fits(area_values, K, extra_values)) return;
  const std::int64_t slices = (area_values - shared_values(K)) / slice_;
  const int team = omp_get_max_threads();
  // All or nothing: room for 5 slices with a team of 8 gives 1 thread, not 5.
  threads_ = slices >= team ? team : 1;
  tables_.emplace(area, longest_transform(K));
}

Workspace Stage::workspace(int i) const {
  Workspace ws = workspace_in(area_ + shared_values(K_) + slice_ * i, K_);
  // Points into this stage, so the workspace must not outlive it; requires usable().
  ws.cosines = &*tables_;
  return ws;
}

fftw_complex *Stage::extra(int i) const {
  // The offset must match the layout summed in slice_values.
  return area_ + shared_values(K_) + slice_ * i + whole_lines(workspace_values(K_));
}

}  // namespace plim::fpt
