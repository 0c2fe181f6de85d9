// USERS.DAT and WORDS.DAT as the door reaches them: whole records by number, every failure
// fatal, a whole-file lock on USERS.DAT wherever two nodes could otherwise clash, and the
// record guards and play holds of WORDS.DAT.
#include "door/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/exit_codes.h"
#include "common/file_lock.h"
#include "common/puzzle_locks.h"
#include "common/record_file.h"
#include "common/user_file.h"
#include "door/door_state.h"
#include "door/kit/kit.h"

namespace kwazzle {
namespace {

// Records per read of a block: 48 KiB of USERS.DAT, 37 KiB of WORDS.DAT.
constexpr std::size_t kUserBlockRecords = 1024;
constexpr std::size_t kPuzzleBlockRecords = 256;

[[noreturn]] void FailOn(const IoStatus& status) { KitFatalError(DoorRunTimeErrorText(status)); }

void Check(const IoStatus& status) {
  if (!status.ok()) FailOn(status);
}

int OpenDataFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    const int saved = errno;
    FailOn(IoFailed(DosErrorForOpen(name, saved), name, "open", std::strerror(saved)));
  }
  return fd;
}

void CloseDataFile(int& fd, const std::string& name) {
  if (fd < 0) return;
  const int result = ::close(fd);
  fd = -1;
  if (result != 0) FailOn(IoFailed(kExitWriteError, name, "close", std::strerror(errno)));
}

// `fd` (or, when -1, a fresh open of the file by name) holding the exclusive lock, and still
// the file the name stands for: the user-file manager replaces USERS.DAT by renaming a new
// file over it while holding this lock, so a lock won on the replaced file is given up and
// the new file opened and locked instead.
int OpenLocked(int fd, const std::string& name) {
  for (;;) {
    if (fd < 0) fd = OpenDataFile(name);
    Check(LockWholeFile(fd, name));
    if (StillNamedBy(fd, name)) return fd;
    ::close(fd);
    fd = -1;
  }
}

const std::string kUsers = kUserFileName;
const std::string kWords = kWordsFileName;

std::int64_t WholeRecords(int fd, std::size_t size, const std::string& name) {
  std::int64_t count = 0;
  Check(CountRecords(fd, size, name, count));
  return count;
}

// ---- USERS.DAT ----

UserRecord ReadUserAt(int fd, std::int64_t index) {
  UserRecordBytes bytes{};
  bool at_end = false;
  Check(ReadRecordAt(fd, index, kUserRecordSize, bytes.data(), at_end, kUsers));
  // Only whole records below the count are read; a file cut shorter meanwhile is a fault.
  if (at_end)
    FailOn(IoFailed(kExitReadError, kUsers, "read",
                    "record " + std::to_string(index + 1) + " is missing"));
  return DecodeUserRecord(bytes);
}

void WriteUserAt(int fd, std::int64_t index, const UserRecord& record) {
  const UserRecordBytes bytes = EncodeUserRecord(record);
  Check(WriteRecordAt(fd, index, kUserRecordSize, bytes.data(), kUsers));
}

// Appends `record` after the last whole record, over any part-record there. A write the disk
// cannot take puts the file back as it was, length and bytes, before the door ends: a
// part-record left behind would stop kzsysop and kzblt.
void AppendUserAt(int fd, std::int64_t count, const UserRecord& record) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) FailOn(IoFailed(kExitReadError, kUsers, "read", std::strerror(errno)));
  const off_t start = static_cast<off_t>(count * static_cast<std::int64_t>(kUserRecordSize));
  char tail[kUserRecordSize];
  const ssize_t tail_size = st.st_size > start ? ::pread(fd, tail, kUserRecordSize, start) : 0;
  const UserRecordBytes bytes = EncodeUserRecord(record);
  const IoStatus written = WriteRecordAt(fd, count, kUserRecordSize, bytes.data(), kUsers);
  if (written.ok()) return;
  if (::ftruncate(fd, st.st_size) == 0 && tail_size > 0) {
    [[maybe_unused]] ssize_t restored = ::pwrite(fd, tail, static_cast<std::size_t>(tail_size), start);
  }
  FailOn(written);
}

// Calls `visit(index, record)` for every whole record in file order, a block per read, until
// it returns true; that index, or -1. Bytes after the last whole record are no record.
template <typename Visit>
std::int64_t ScanUsers(int fd, Visit visit) {
  std::vector<std::uint8_t> block(kUserBlockRecords * kUserRecordSize);
  for (std::int64_t first = 0;;) {
    std::size_t got = 0, tail = 0;
    Check(ReadRecordsAt(fd, first, kUserRecordSize, kUserBlockRecords, block.data(), got, tail,
                        kUsers));
    for (std::size_t i = 0; i < got; ++i) {
      UserRecordBytes bytes;
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(i * kUserRecordSize),
                  kUserRecordSize, bytes.begin());
      if (visit(first + static_cast<std::int64_t>(i), DecodeUserRecord(bytes))) {
        return first + static_cast<std::int64_t>(i);
      }
    }
    if (got < kUserBlockRecords) return -1;
    first += static_cast<std::int64_t>(got);
  }
}

// The first whole record named `name`, or -1.
std::int64_t FindByName(int fd, const NameField& name, UserRecord* found) {
  return ScanUsers(fd, [&](std::int64_t, const UserRecord& record) {
    if (record.UserName != name) return false;
    if (found != nullptr) *found = record;
    return true;
  });
}

// ---- WORDS.DAT ----

// Door.WordsFd, opened again only when the name now stands for another file. Never while an
// attempt holds a play hold: closing the open would drop the hold.
int WordsFile() {
  if (Door.WordsFd >= 0 && (Door.HeldPuzzle != 0 || StillNamedBy(Door.WordsFd, kWords))) {
    return Door.WordsFd;
  }
  CloseDataFile(Door.WordsFd, kWords);
  Door.WordsFd = OpenDataFile(kWords);
  return Door.WordsFd;
}

// Puzzle `number`'s record under a guard the caller holds; false past the end of the file.
bool ReadGuardedPuzzle(int fd, std::int32_t number, PhraseRecord& out) {
  if (number < 1) return false;
  PhraseRecordBytes bytes{};
  bool at_end = false;
  Check(ReadRecordAt(fd, number - 1, kPhraseRecordSize, bytes.data(), at_end, kWords));
  if (at_end) return false;
  out = DecodePhraseRecord(bytes);
  return true;
}

void WriteGuardedPuzzle(int fd, std::int32_t number, const PhraseRecord& record) {
  const PhraseRecordBytes bytes = EncodePhraseRecord(record);
  Check(WriteRecordAt(fd, number - 1, kPhraseRecordSize, bytes.data(), kWords));
}

void CheckHeld(std::int32_t number) {
  if (number < 1 || number != Door.HeldPuzzle) {
    FailOn(IoFailed(kExitWriteError, kWords, "write",
                    "puzzle " + std::to_string(number) + " is not in play here"));
  }
}

}  // namespace

void OpenDoorDataFiles() {
  Door.UsersFd = OpenDataFile(kUsers);
  Door.WordsFd = OpenDataFile(kWords);
}

void CloseWordsFile() {
  Door.HeldPuzzle = 0;
  CloseDataFile(Door.WordsFd, kWords);
}

void CloseUsersFile() { CloseDataFile(Door.UsersFd, kUsers); }

// ---- WORDS.DAT ----

bool ReadPuzzle(std::int32_t number, PhraseRecord& out) {
  const int fd = WordsFile();
  if (number < 1) return false;
  Check(GuardRecords(fd, number - 1, 1, LockMode::kShared, kWords));
  const bool found = ReadGuardedPuzzle(fd, number, out);
  ReleaseRecords(fd, number - 1, 1);
  return found;
}

bool PlayLockIsLive(std::int32_t number) {
  if (number < 1) return false;
  bool held = false;
  Check(PuzzleHeldElsewhere(WordsFile(), number - 1, kWords, held));
  return held;
}

void ReadPuzzleBlock(std::int32_t first, std::vector<PhraseRecord>& out) {
  out.clear();
  if (first < 1) return;
  const int fd = WordsFile();
  std::vector<std::uint8_t> block(kPuzzleBlockRecords * kPhraseRecordSize);
  std::size_t got = 0, tail = 0;
  Check(GuardRecords(fd, first - 1, kPuzzleBlockRecords, LockMode::kShared, kWords));
  const IoStatus read = ReadRecordsAt(fd, first - 1, kPhraseRecordSize, kPuzzleBlockRecords,
                                      block.data(), got, tail, kWords);
  ReleaseRecords(fd, first - 1, kPuzzleBlockRecords);
  Check(read);
  out.reserve(got);
  for (std::size_t i = 0; i < got; ++i) {
    PhraseRecordBytes bytes;
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(i * kPhraseRecordSize),
                kPhraseRecordSize, bytes.begin());
    out.push_back(DecodePhraseRecord(bytes));
  }
  // The records before it are shown first; the cut one then ends the door, as its own read
  // would.
  if (got == 0 && tail > 0) {
    FailOn(IoFailed(kExitReadError, kWords, "read",
                    "record " + std::to_string(first) + " is cut short"));
  }
}

bool TakePuzzleForPlay(std::int32_t number, std::uint8_t mark, PhraseRecord& out) {
  if (number < 1) return false;
  const int fd = WordsFile();
  bool held = false;
  Check(TryHoldPuzzle(fd, number - 1, kWords, held));
  if (!held) return false;
  Check(GuardRecords(fd, number - 1, 1, LockMode::kExclusive, kWords));
  PhraseRecord fresh;
  bool taken = false;
  // Only Solved = 1 is solved, as the puzzle choice has it. A PlayLock already set is stale
  // here: this door holds the play hold, so the door that set it is gone. Its caller's
  // attempt ended with it; this caller may play.
  if (ReadGuardedPuzzle(fd, number, fresh) && fresh.Solved != 1) {
    fresh.PlayLock = mark;
    WriteGuardedPuzzle(fd, number, fresh);
    out = fresh;
    taken = true;
  }
  ReleaseRecords(fd, number - 1, 1);
  if (taken) {
    Door.HeldPuzzle = number;
  } else {
    ReleasePuzzleHold(fd, number - 1);
  }
  return taken;
}

void WritePuzzle(std::int32_t number, const PhraseRecord& record) {
  CheckHeld(number);
  const int fd = WordsFile();
  Check(GuardRecords(fd, number - 1, 1, LockMode::kExclusive, kWords));
  WriteGuardedPuzzle(fd, number, record);
  ReleaseRecords(fd, number - 1, 1);
}

void EndPuzzlePlay(std::int32_t number, const PhraseRecord& record) {
  WritePuzzle(number, record);
  ReleasePuzzleHold(WordsFile(), number - 1);
  Door.HeldPuzzle = 0;
}

// ---- USERS.DAT ----

bool CreateUserFileWithCaller() {
  int fd = ::open(kUsers.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int saved = errno;
    // Another node created it a moment ago: the caller is found or registered in it instead.
    if (saved == EEXIST) return false;
    FailOn(IoFailed(DosErrorForOpen(kUsers, saved), kUsers, "create", std::strerror(saved)));
  }
  fd = OpenLocked(fd, kUsers);
  // Another node may have opened the new file and registered its caller before this lock was
  // won; the first player then goes after that record instead of over it.
  const std::int64_t count = WholeRecords(fd, kUserRecordSize, kUsers);
  Door.CallerRecord = FreshUserRecord(Kit.CallerName);
  Door.CallerRecordNumber = static_cast<std::int32_t>(count);
  AppendUserAt(fd, count, Door.CallerRecord);
  CloseDataFile(fd, kUsers);
  return true;
}

bool FindOrRegisterCaller() {
  Door.UsersFd = OpenLocked(Door.UsersFd, kUsers);
  const NameField name = PadName(Kit.CallerName);
  UserRecord found;
  const std::int64_t at = FindByName(Door.UsersFd, name, &found);
  bool is_new = false;
  if (at >= 0) {
    Door.CallerRecord = found;
    Door.CallerRecordNumber = static_cast<std::int32_t>(at);
  } else {
    // Appended after the last whole record, over any trailing part-record.
    const std::int64_t count = WholeRecords(Door.UsersFd, kUserRecordSize, kUsers);
    Door.CallerRecord = FreshUserRecord(Kit.CallerName);
    Door.CallerRecordNumber = static_cast<std::int32_t>(count);
    AppendUserAt(Door.UsersFd, count, Door.CallerRecord);
    is_new = true;
  }
  UnlockWholeFile(Door.UsersFd);
  return is_new;
}

void WriteCallerRecord() {
  // By name, not through the handle of the start-up: the manager may have replaced the file.
  int fd = OpenLocked(-1, kUsers);
  const NameField& name = Door.CallerRecord.UserName;
  const std::int64_t count = WholeRecords(fd, kUserRecordSize, kUsers);
  std::int64_t at = Door.CallerRecordNumber;
  const bool still_there = at >= 0 && at < count && ReadUserAt(fd, at).UserName == name;
  if (still_there) {
    WriteUserAt(fd, at, Door.CallerRecord);
  } else {
    // The manager moved or dropped records meanwhile: never write over another player.
    at = FindByName(fd, name, nullptr);
    if (at >= 0) {
      WriteUserAt(fd, at, Door.CallerRecord);
    } else {
      at = count;
      AppendUserAt(fd, at, Door.CallerRecord);
    }
    Door.CallerRecordNumber = static_cast<std::int32_t>(at);
  }
  CloseDataFile(fd, kUsers);
}

std::vector<UserRecord> ReadAllPlayers() {
  int fd = OpenLocked(-1, kUsers);
  std::vector<UserRecord> players;
  players.reserve(static_cast<std::size_t>(WholeRecords(fd, kUserRecordSize, kUsers)));
  ScanUsers(fd, [&](std::int64_t, const UserRecord& record) {
    players.push_back(record);
    return false;
  });
  CloseDataFile(fd, kUsers);
  return players;
}

}  // namespace kwazzle
