#include "loader/phrase_pass.h"

#include <sys/stat.h>

#include "common/exit_codes.h"
#include "common/phrase_record.h"
#include "common/puzzle_locks.h"
#include "common/record_file.h"

namespace kwazzle {

IoStatus CheckPassReach(int fd, std::int16_t phrase_count, const std::string& name) {
  struct stat st;
  if (fstat(fd, &st) != 0) return IoFailed(kExitReadError, name, "read");
  const auto size = static_cast<std::int64_t>(st.st_size);
  const auto record_size = static_cast<std::int64_t>(kPhraseRecordSize);
  const std::int64_t whole = size / record_size;
  if (size % record_size != 0 && whole < phrase_count) {
    return IoFailed(kExitReadError, name, "read",
                    "record " + std::to_string(whole + 1) + " is cut short");
  }
  return IoDone();
}

namespace {

// One record of the pass, read, changed and written under its guard while this run holds its
// play hold. `ran_out` is set when the record needs a phrase and the list has none left.
IoStatus PassRecord(int fd, std::int64_t r, PhraseList& list, const std::string& name,
                    bool& ran_out) {
  PhraseRecordBytes bytes{};
  bool at_end = false;
  IoStatus status = ReadRecordAt(fd, r, kPhraseRecordSize, bytes.data(), at_end, name);
  if (!status.ok()) return status;
  PhraseRecord record = at_end ? FreshPhraseRecord() : DecodePhraseRecord(bytes);
  if (at_end || record.Solved == 1) {
    std::string phrase;
    if (!TakeNextPhrase(list, phrase)) {
      ran_out = true;
      return IoDone();
    }
    record = FillPhrase(phrase);
  }
  record.PlayLock = kPlayLockFree;
  bytes = EncodePhraseRecord(record);
  return WriteRecordAt(fd, r, kPhraseRecordSize, bytes.data(), name);
}

}  // namespace

IoStatus LoadPhrases(int fd, std::int16_t phrase_count, PhraseList& list, const std::string& name) {
  for (std::int64_t r = 0; r < phrase_count; ++r) {
    bool held = false;
    IoStatus status = TryHoldPuzzle(fd, r, name, held);
    if (!status.ok()) return status;
    // A caller is playing it: its lock is live and the record is his door's until the
    // attempt ends.
    if (!held) continue;
    bool ran_out = false;
    status = GuardRecords(fd, r, 1, LockMode::kExclusive, name);
    if (status.ok()) {
      status = PassRecord(fd, r, list, name, ran_out);
      ReleaseRecords(fd, r, 1);
    }
    ReleasePuzzleHold(fd, r);
    if (!status.ok() || ran_out) return status;
  }
  return IoDone();
}

}  // namespace kwazzle
