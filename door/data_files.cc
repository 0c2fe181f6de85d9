// USERS.DAT and WORDS.DAT as the door reaches them: whole records by number, every failure
// fatal, and whole-file locks wherever two nodes could otherwise clash.
#include "door/data_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/exit_codes.h"
#include "common/file_lock.h"
#include "common/record_file.h"
#include "common/user_file.h"
#include "door/door_state.h"
#include "door/kit/kit.h"

namespace kwazzle {
namespace {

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

// The first whole record named `name`, or -1. Bytes after the last whole record are no record.
std::int64_t FindByName(int fd, const NameField& name, UserRecord* found) {
  const std::int64_t count = WholeRecords(fd, kUserRecordSize, kUsers);
  for (std::int64_t i = 0; i < count; ++i) {
    UserRecord record = ReadUserAt(fd, i);
    if (record.UserName == name) {
      if (found != nullptr) *found = record;
      return i;
    }
  }
  return -1;
}

// Re-opens WORDS.DAT as the door does before every transfer, so other nodes' writes are seen.
void ReopenWords() {
  CloseDataFile(Door.WordsFd, kWords);
  Door.WordsFd = OpenDataFile(kWords);
}

// Puzzle `number`'s record under the lock Door.WordsFd holds; false past the end of the file.
bool ReadLockedPuzzle(std::int32_t number, PhraseRecord& out) {
  if (number < 1) return false;
  PhraseRecordBytes bytes{};
  bool at_end = false;
  Check(ReadRecordAt(Door.WordsFd, number - 1, kPhraseRecordSize, bytes.data(), at_end, kWords));
  if (at_end) return false;
  out = DecodePhraseRecord(bytes);
  return true;
}

void WriteLockedPuzzle(std::int32_t number, const PhraseRecord& record) {
  const PhraseRecordBytes bytes = EncodePhraseRecord(record);
  Check(WriteRecordAt(Door.WordsFd, number - 1, kPhraseRecordSize, bytes.data(), kWords));
}

}  // namespace

void OpenDoorDataFiles() {
  Door.UsersFd = OpenDataFile(kUsers);
  Door.WordsFd = OpenDataFile(kWords);
}

void CloseWordsFile() { CloseDataFile(Door.WordsFd, kWords); }

void CloseUsersFile() { CloseDataFile(Door.UsersFd, kUsers); }

// ---- WORDS.DAT ----

bool ReadPuzzle(std::int32_t number, PhraseRecord& out) {
  ReopenWords();
  // Locked so the read never sees half of another node's write.
  Check(LockWholeFile(Door.WordsFd, kWords));
  const bool found = ReadLockedPuzzle(number, out);
  UnlockWholeFile(Door.WordsFd);
  return found;
}

void WritePuzzle(std::int32_t number, const PhraseRecord& record) {
  if (number < 1)
    FailOn(IoFailed(kExitReadError, kWords, "write", "no puzzle " + std::to_string(number)));
  ReopenWords();
  Check(LockWholeFile(Door.WordsFd, kWords));
  WriteLockedPuzzle(number, record);
  UnlockWholeFile(Door.WordsFd);
}

bool TakePuzzleForPlay(std::int32_t number, std::uint8_t mark, PhraseRecord& out) {
  ReopenWords();
  Check(LockWholeFile(Door.WordsFd, kWords));
  PhraseRecord fresh;
  bool taken = false;
  // Only Solved = 1 is solved and only a non-blank PlayLock is locked: a record with another
  // Solved byte is played, as the puzzle choice offers it.
  if (ReadLockedPuzzle(number, fresh) && fresh.Solved != 1 && !IsLocked(fresh)) {
    fresh.PlayLock = mark;
    WriteLockedPuzzle(number, fresh);
    out = fresh;
    taken = true;
  }
  UnlockWholeFile(Door.WordsFd);
  return taken;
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
  WriteUserAt(fd, count, Door.CallerRecord);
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
    WriteUserAt(Door.UsersFd, count, Door.CallerRecord);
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
  if (!still_there) {
    // The manager moved or dropped records meanwhile: never write over another player.
    at = FindByName(fd, name, nullptr);
    if (at < 0) at = count;
    Door.CallerRecordNumber = static_cast<std::int32_t>(at);
  }
  WriteUserAt(fd, at, Door.CallerRecord);
  CloseDataFile(fd, kUsers);
}

std::vector<UserRecord> ReadAllPlayers() {
  int fd = OpenLocked(-1, kUsers);
  const std::int64_t count = WholeRecords(fd, kUserRecordSize, kUsers);
  std::vector<UserRecord> players;
  players.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) players.push_back(ReadUserAt(fd, i));
  CloseDataFile(fd, kUsers);
  return players;
}

}  // namespace kwazzle
