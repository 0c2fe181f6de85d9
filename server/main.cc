// kzserve: Kwazzle over telnet, without a board.
#include <iostream>

#include "common/file_size_signal.h"
#include "server/kzserve.h"

int main(int argc, char** argv) {
  kwazzle::IgnoreFileSizeSignal();
  return kwazzle::RunKzserve(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
