// A stage of many polynomial transform calls on one precomputed set, run
// on several threads in an area that the caller lends (a grid that is
// overwritten before it is read again): the cosine tables of the calls at
// the start of the area, then one slice per thread holding its workspace
// and extra values of the caller's.
#pragma once

#include <cstdint>
#include <optional>

#include "fpt/cosine.hpp"
#include "fpt/set.hpp"

namespace plim::fpt {

class Stage {
 public:
  // For calls with k_end <= K; extra_values values per thread for the
  // caller beside the workspace.
  Stage(fftw_complex *area, std::int64_t area_values, int K, std::int64_t extra_values);

  // Whether the area holds the tables and one slice: otherwise the stage
  // has no workspace, and the caller runs on the set's own arrays.
  static bool fits(std::int64_t area_values, int K, std::int64_t extra_values);
  bool usable() const { return tables_.has_value(); }
  // The whole default team when the area holds a slice for each of its
  // threads, else one thread. Each unit of work is computed by one thread
  // alone, with the same kind of workspace whatever the count, so the
  // results do not depend on it.
  int threads() const { return threads_; }
  // The workspace and the extra values of thread i < threads().
  Workspace workspace(int i) const;
  fftw_complex *extra(int i) const;

 private:
  static std::int64_t shared_values(int K);
  static std::int64_t slice_values(int K, std::int64_t extra_values);
  fftw_complex *area_;
  int K_;
  std::int64_t slice_;
  int threads_ = 1;
  std::optional<CosineTables> tables_;
};

}  // namespace plim::fpt
