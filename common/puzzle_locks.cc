#include "common/puzzle_locks.h"

#include "common/phrase_record.h"

namespace kwazzle {
namespace {

constexpr auto kRecord = static_cast<std::int64_t>(kPhraseRecordSize);

// A guard reaching to the end of the records stops short of the holds.
std::int64_t GuardLength(std::int64_t first, std::int64_t count) {
  return count > 0 ? count * kRecord : kPlayHoldBase - first * kRecord;
}

}  // namespace

IoStatus GuardRecords(int fd, std::int64_t first, std::int64_t count, LockMode mode,
                      const std::string& name) {
  return LockRange(fd, first * kRecord, GuardLength(first, count), mode, name);
}

void ReleaseRecords(int fd, std::int64_t first, std::int64_t count) {
  UnlockRange(fd, first * kRecord, GuardLength(first, count));
}

IoStatus TryHoldPuzzle(int fd, std::int64_t index, const std::string& name, bool& held) {
  return TryLockRange(fd, kPlayHoldBase + index, 1, LockMode::kExclusive, name, held);
}

void ReleasePuzzleHold(int fd, std::int64_t index) { UnlockRange(fd, kPlayHoldBase + index, 1); }

IoStatus PuzzleHeldElsewhere(int fd, std::int64_t index, const std::string& name, bool& held) {
  return RangeLockedElsewhere(fd, kPlayHoldBase + index, 1, name, held);
}

}  // namespace kwazzle
