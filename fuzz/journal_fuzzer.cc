// kzadd's journal decoders on any bytes: a damaged journal is refused or read within its
// bounds, never a crash; what decodes writes back byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_target.h"
#include "loader/load_journal.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::BytesOf(data, size);
  JournalHeader header;
  std::size_t used = 0;
  if (DecodeJournalHeader(bytes, header, used)) {
    if (used > size || EncodeJournalHeader(header) != bytes.substr(0, used)) std::abort();
  }
  if (size >= kJournalEntrySize) {
    const std::string_view raw = bytes.substr(0, kJournalEntrySize);
    const JournalEntry entry = DecodeJournalEntry(raw);
    if ((raw[4] == 0 || raw[4] == 1) && EncodeJournalEntry(entry) != raw) std::abort();
  }
  if (size >= kJournalTrailerSize) {
    std::uint64_t hash = 0;
    const JournalTrailer trailer = DecodeJournalTrailer(bytes.substr(0, kJournalTrailerSize), hash);
    if (EncodeJournalTrailer(trailer) != bytes.substr(0, kJournalTrailerSize - 8)) std::abort();
  }
  return 0;
}
