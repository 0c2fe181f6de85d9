#include "common/phrase_record.h"

#include <algorithm>

namespace kwazzle {

PhraseRecord DecodePhraseRecord(const PhraseRecordBytes& b) {
  PhraseRecord r;
  r.PhraseLengthByte = b[0];
  std::copy_n(b.begin() + 1, kMaxPhraseLength, r.PhraseChars.begin());
  std::copy_n(b.begin() + 81, 10, r.RevealedSet.begin());
  std::copy_n(b.begin() + 91, kNameSize, r.SolvedBy.begin());
  r.Solved = b[116];
  r.PlayLock = b[117];
  std::copy_n(b.begin() + 118, kNameSize, r.LastAttemptBy.begin());
  r.AttemptCount = static_cast<std::int16_t>(b[143] | (b[144] << 8));
  return r;
}

PhraseRecordBytes EncodePhraseRecord(const PhraseRecord& r) {
  PhraseRecordBytes b{};
  b[0] = r.PhraseLengthByte;
  std::copy_n(r.PhraseChars.begin(), kMaxPhraseLength, b.begin() + 1);
  std::copy_n(r.RevealedSet.begin(), 10, b.begin() + 81);
  std::copy_n(r.SolvedBy.begin(), kNameSize, b.begin() + 91);
  b[116] = r.Solved;
  b[117] = r.PlayLock;
  std::copy_n(r.LastAttemptBy.begin(), kNameSize, b.begin() + 118);
  auto count = static_cast<std::uint16_t>(r.AttemptCount);
  b[143] = static_cast<std::uint8_t>(count & 0xFF);
  b[144] = static_cast<std::uint8_t>(count >> 8);
  return b;
}

std::size_t PhraseLength(const PhraseRecord& r) {
  return std::min<std::size_t>(r.PhraseLengthByte, kMaxPhraseLength);
}

std::string_view PhraseText(const PhraseRecord& r) {
  return {r.PhraseChars.data(), PhraseLength(r)};
}

PhraseRecord FreshPhraseRecord() {
  PhraseRecord r;
  r.PhraseLengthByte = static_cast<std::uint8_t>(kMaxPhraseLength);
  r.PhraseChars.fill(' ');
  r.SolvedBy = PadName("(Unsolved)");
  r.LastAttemptBy = PadName("None (You're the first)");
  return r;
}

PhraseRecord FillPhrase(std::string_view line) {
  PhraseRecord r = FreshPhraseRecord();
  std::size_t length = std::min(line.size(), kMaxPhraseLength);
  r.PhraseChars.fill(' ');
  std::copy_n(line.begin(), length, r.PhraseChars.begin());
  r.PhraseLengthByte = static_cast<std::uint8_t>(length);
  return r;
}

}  // namespace kwazzle
