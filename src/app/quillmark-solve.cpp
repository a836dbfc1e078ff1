// quillmark-solve: searches a milestone's nights for the plan that reaches its money goal in the
// fewest days with the highest total, and writes it as a plan for quillmark-sim; the program itself
// is in app/support/solver.

#include "app/support/solver.h"

int main(int argc, char** argv) { return qm::QuillmarkSolveMain(argc, argv); }
