#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  return tamberlo::cli::run(std::vector<std::string>(argv, argv + argc), std::cin, std::cout,
                            std::cerr);
}
