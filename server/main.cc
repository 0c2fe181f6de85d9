// kzserve: Kwazzle over telnet, without a board.
#include <iostream>

#include "server/kzserve.h"

int main(int argc, char** argv) {
  return kwazzle::RunKzserve(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
