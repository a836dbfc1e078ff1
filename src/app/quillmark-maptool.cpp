// quillmark-maptool: lays out the links of map scenes and checks them against the catalogue.
#include <iostream>
#include <string>
#include <vector>

#include "app/support/maptool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return qm::maptool::Run(args, std::cout, std::cerr, QM_DEFAULT_ASSETS_DIR);
}
