// The door's command line on any arguments (NUL bytes split the input into arguments): run,
// help, version or a refusal with its one-line reason, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/kit/command_line.h"
#include "fuzz/fuzz_target.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (char c : fuzz::BytesOf(data, size)) {
    if (c == '\0') {
      args.emplace_back();
    } else {
      args.back() += c;
    }
  }
  const DoorCommandLine line = ParseDoorCommandLine(args);
  if (line.request == DoorCommandLine::Request::kRefused &&
      (line.error.empty() || line.error.find('\n') != std::string::npos)) {
    std::abort();
  }
  return 0;
}
