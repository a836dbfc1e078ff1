// quillmark-sim: plays a plan of player actions on a map headless and prints what happens; the
// program itself is in app/support/sim_runner.

#include "app/support/sim_runner.h"

int main(int argc, char** argv) { return qm::QuillmarkSimMain(argc, argv); }
