#include "app/support/sim_runner.h"

int main(int argc, char** argv) { return qm::QuillmarkSimMain(argc, argv); }
