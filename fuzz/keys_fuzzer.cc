// The key layer on any typed bytes: line input with its editing keys (Backspace, Delete, Escape,
// Tab, CR LF and CR NUL as one Enter), timed keys and the More prompt, in turn until the caller
// is gone. A line never grows past its maximum, and every read ends.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_target.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryLine line;
  fuzz::StartFuzzVisit(line, size > 0 && (data[0] & 1) != 0);
  line.Type(fuzz::BytesOf(data, size));
  line.HangUp();
  fuzz::UntilTheVisitEnds([&] {
    for (int round = 0; !Kit.ExitRequested; ++round) {
      std::string buffer;
      switch (round % 3) {
        case 0: {
          const int max_length = 1 + round % 5;
          InputLine(buffer, max_length);
          if (static_cast<int>(buffer.size()) > max_length) std::abort();
          break;
        }
        case 1:
          GetKeyTimed(1000);
          break;
        default:
          if (MorePrompt("More? (Y/N/NS) ", "").size() > 255) std::abort();
          break;
      }
      if (round > static_cast<int>(size) + 8) std::abort();  // each read takes a key or ends
    }
  });
  return 0;
}
