// Exported solvers over real plans (plan_header_double).
#include "solver/solver.hpp"

using RealSolver = plim::solver::Solver<solver_state_double>;

extern "C" {

void solver_init_advanced_double(solver_state_double *state, plan_header_double *plan,
                                 unsigned flags) {
  RealSolver(*state).init(plan, flags);
}
void solver_init_double(solver_state_double *state, plan_header_double *plan) {
  // With CGNR alone, weights and damping stay null and the norms are unweighted.
  RealSolver(*state).init(plan, SOLVER_CGNR);
}
void solver_before_loop_double(solver_state_double *state) { RealSolver(*state).before_loop(); }
// Continues from the residuals the previous step left, or before_loop at first.
void solver_loop_one_step_double(solver_state_double *state) { RealSolver(*state).step(); }
// Init's flags decide which arrays are released; the plan itself is kept.
void solver_finalize_double(solver_state_double *state) { RealSolver(*state).finalize(); }

}  // extern "C"
