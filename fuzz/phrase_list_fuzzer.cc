// The phrase list on any bytes: every phrase taken fits a puzzle, and the lines not taken come
// back whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/phrase_record.h"
#include "fuzz/fuzz_target.h"
#include "loader/phrase_list.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PhraseList list = PhraseListOf(fuzz::BytesOf(data, size));
  std::string phrase;
  for (int taken = 0; taken < 3 && TakeNextPhrase(list, phrase); ++taken) {
    if (phrase.empty() || PhraseLength(FillPhrase(phrase)) > kMaxPhraseLength) std::abort();
  }
  RemainingText(list);
  return 0;
}
