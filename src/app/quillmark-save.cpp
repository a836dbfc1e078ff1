// quillmark-save: inspects and writes the game's stored records.
#include <iostream>
#include <string>
#include <vector>

#include "app/support/save_tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return qm::save_tool::Run(args, std::cout, std::cerr);
}
