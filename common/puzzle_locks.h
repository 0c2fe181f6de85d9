// The lock protocol of WORDS.DAT, one for the door and kzadd alike.
//
// Two kinds of open-file-description locks (common/file_lock.h), on byte ranges that never
// overlap:
//
// - The record guard: a short lock on a record's own bytes (shared to read, exclusive to
//   write or to read, change and write), held only around the transfer, never while anybody
//   waits for a caller. Readers never see half a write; a read, change and write by kzadd never
//   lands over a write of a door in between.
// - The play hold: an exclusive lock on one byte of its own far past any real end of the file
//   (kPlayHoldBase + the record number), taken without waiting by the door that starts an
//   attempt and held until the attempt's last write is done. Holds cost no disk space and
//   vanish with their open, so also when the door is killed.
//
// A record's PlayLock byte is live while some open of the file holds that record's play hold.
// A non-blank PlayLock that nobody holds is stale: its door was killed during the attempt. A
// door may take such a puzzle (its caller is not refused for a dead node), and kzadd clears
// the byte as it always did. The record's bytes keep their meaning (PlayLock is still set
// from the start of an attempt to its end), so older readers see the same lock byte.
//
// The door: take the hold without waiting (held elsewhere: "locked by another user"); then
// under the guard read the record afresh and, unsolved, write it with its own mark; every turn
// writes under the guard; the last write clears PlayLock; then the hold is given back.
// kzadd: for each record it is to change, take the hold without waiting (held: a caller is
// playing it and the record is left as it is); then under the guard read, change and write;
// then give both back.
//
// Nobody waits for a hold, and nobody waits for anything while holding a guard, so waits
// cannot close a circle. A guard is held for one transfer only, so waiting on it is short: a
// view or a take on another node never waits for an attempt.
#pragma once

#include <cstdint>
#include <string>

#include "common/file_lock.h"
#include "common/io_status.h"

namespace kwazzle {

// Where the play holds start: 1 TiB, past any WORDS.DAT there can be (7 billion records).
inline constexpr std::int64_t kPlayHoldBase = std::int64_t{1} << 40;

// Guard records [first, first + count) of the file (count 0: every record from `first` on).
IoStatus GuardRecords(int fd, std::int64_t first, std::int64_t count, LockMode mode,
                      const std::string& name);
void ReleaseRecords(int fd, std::int64_t first, std::int64_t count);

// Take the play hold of record `index` if nobody holds it now; `held` says whether it was
// taken.
IoStatus TryHoldPuzzle(int fd, std::int64_t index, const std::string& name, bool& held);
void ReleasePuzzleHold(int fd, std::int64_t index);
// Whether another open holds the play hold of record `index`, so its PlayLock is live.
IoStatus PuzzleHeldElsewhere(int fd, std::int64_t index, const std::string& name, bool& held);

}  // namespace kwazzle
