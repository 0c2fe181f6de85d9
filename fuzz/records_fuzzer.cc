// The record decoders on any bytes: a user record and a puzzle record read, written back byte
// for byte, and a damaged puzzle shown and played without reaching past its 80 places, whatever
// its length byte and its revealed set hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/phrase_record.h"
#include "common/player_name.h"
#include "common/user_record.h"
#include "door/puzzle_play.h"
#include "door/view_pieces.h"
#include "fuzz/fuzz_target.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kPhraseRecordSize + 1) return 0;
  UserRecordBytes user_bytes{};
  std::memcpy(user_bytes.data(), data, user_bytes.size());
  UserRecord user = DecodeUserRecord(user_bytes);
  // LastDate's places after its length carry no meaning and are written back as read.
  if (EncodeUserRecord(user) != user_bytes) std::abort();
  if (MixedCaseName(user.UserName).size() != 25) std::abort();

  PhraseRecordBytes phrase_bytes{};
  std::memcpy(phrase_bytes.data(), data, phrase_bytes.size());
  PhraseRecord phrase = DecodePhraseRecord(phrase_bytes);
  if (EncodePhraseRecord(phrase) != phrase_bytes) std::abort();
  if (PhraseLength(phrase) > kMaxPhraseLength) std::abort();
  if (LetterCount(phrase) < 0 || GuessedCount(phrase) > static_cast<int>(kMaxPhraseLength)) {
    std::abort();
  }

  MemoryLine line;
  fuzz::StartFuzzVisit(line, (data[kPhraseRecordSize] & 1) != 0);
  Door.Phrase = phrase;
  fuzz::UntilTheVisitEnds([&] {
    ShowPhrase();
    for (std::size_t i = kPhraseRecordSize; i < size; ++i) {
      if (EvaluateGuess(data[i])) break;
    }
  });
  return 0;
}
