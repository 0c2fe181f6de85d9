#include "loader/phrase_pass.h"

#include <sys/stat.h>

#include "common/exit_codes.h"
#include "common/phrase_record.h"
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

IoStatus LoadPhrases(int fd, std::int16_t phrase_count, PhraseList& list, const std::string& name) {
  for (std::int64_t r = 0; r < phrase_count; ++r) {
    PhraseRecordBytes bytes{};
    bool at_end = false;
    IoStatus status = ReadRecordAt(fd, r, kPhraseRecordSize, bytes.data(), at_end, name);
    if (!status.ok()) return status;
    PhraseRecord record = at_end ? FreshPhraseRecord() : DecodePhraseRecord(bytes);
    if (at_end || record.Solved == 1) {
      std::string phrase;
      if (!TakeNextPhrase(list, phrase)) return IoDone();
      record = FillPhrase(phrase);
    }
    record.PlayLock = kPlayLockFree;
    bytes = EncodePhraseRecord(record);
    status = WriteRecordAt(fd, r, kPhraseRecordSize, bytes.data(), name);
    if (!status.ok()) return status;
  }
  return IoDone();
}

}  // namespace kwazzle
