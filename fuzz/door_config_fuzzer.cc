// The configuration file's reader on any bytes: a value or an error naming the line, never a
// crash, whatever the numbers, remarks, line ends and Ctrl-Z.
#include <cstdint>
#include <cstdlib>

#include "common/door_config.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes = kwazzle::fuzz::BytesOf(data, size);
  for (int wanted = 1; wanted <= 5; wanted += 4) {
    kwazzle::DoorConfig config;
    kwazzle::IoStatus status = kwazzle::ParseDoorConfig(bytes, "KWAZZLE.CNF", config, wanted);
    if (!status.ok() && status.code != 106) std::abort();
  }
  if (kwazzle::KitLineOf(bytes).size() > 255) std::abort();
  return 0;
}
