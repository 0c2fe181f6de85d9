// The floor programs of the benchmark (bench/floor.h): `kwazzle_floor MODE ARGS...`.
#include <string>
#include <vector>

#include "bench/floor.h"

int main(int argc, char** argv) {
  using namespace kwazzle::bench;
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (mode == "door") return FloorDoor(args);
  if (mode == "kzblt") return FloorBulletin(args);
  if (mode == "kzadd") return FloorLoader(args);
  if (mode == "kzsysop") return FloorManager(args);
  return 2;
}
