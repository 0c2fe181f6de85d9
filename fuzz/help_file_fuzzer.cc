// A help file of any bytes: its @X colour codes, macros (@CLS@, @PAUSE@, @MORE@, @USER@ ...)
// and paging shown on the memory line, with the caller answering each question, never a crash
// or a read past the text.
#include <cstdint>

#include "door/kit/display_file.h"
#include "fuzz/fuzz_target.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  MemoryLine line;
  fuzz::StartFuzzVisit(line, (data[0] & 1) != 0);
  Kit.PageLines = data[0] >> 3;
  // Enter, then non-stop, then stop: every paging answer is met on a long enough file.
  line.Type("\r\rNS\rN\r");
  line.HangUp();
  fuzz::UntilTheVisitEnds([&] { DisplayFileText(fuzz::BytesOf(data + 1, size - 1)); });
  return 0;
}
