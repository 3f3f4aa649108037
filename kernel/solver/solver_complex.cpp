// Exported solvers over complex plans (plan_header_complex).
#include "solver/solver.hpp"

using ComplexSolver = plim::solver::Solver<solver_state_complex>;

extern "C" {

void solver_init_advanced_complex(solver_state_complex *state, plan_header_complex *plan,
                                  unsigned flags) {
  // The wrapper holds only a reference to the record, so a fresh temporary for each call loses
  // nothing between calls.
  ComplexSolver(*state).init(plan, flags);
}
void solver_init_complex(solver_state_complex *state, plan_header_complex *plan) {
  ComplexSolver(*state).init(plan, SOLVER_CGNR);
}
// Reads samples and solution, so both must be filled after init and before this call.
void solver_before_loop_complex(solver_state_complex *state) {
  ComplexSolver(*state).before_loop();
}
void solver_loop_one_step_complex(solver_state_complex *state) { ComplexSolver(*state).step(); }
void solver_finalize_complex(solver_state_complex *state) { ComplexSolver(*state).finalize(); }

}  // extern "C"
