#include "common/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/exit_codes.h"
#include "common/file_lock.h"

namespace kwazzle {
namespace {

IoStatus ReadAll(int fd, const std::string& path, std::string& bytes) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return IoFailed(kExitReadError, path, "read", std::strerror(errno));
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return IoFailed(kExitReadError, path, "read", std::strerror(errno));
    if (n == 0) return IoDone();
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

IoStatus ReadUserFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  for (;;) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return IoFailed(DosErrorForOpen(path, errno), path, "open", std::strerror(errno));
    IoStatus status = LockRange(fd, 0, 0, LockMode::kShared, path);
    // The manager replaces the file by renaming a new one over it under its lock: a lock won
    // on the file it replaced is given up for the new one.
    if (status.ok() && !StillNamedBy(fd, path)) {
      close(fd);
      continue;
    }
    if (status.ok()) status = ReadAll(fd, path, bytes);
    close(fd);
    if (!status.ok()) return status;
    break;
  }
  if (bytes.size() % kUserRecordSize != 0) {
    const std::size_t whole = bytes.size() / kUserRecordSize;
    bytes.resize(whole * kUserRecordSize);
    return IoFailed(kExitReadError, path, "read",
                    "record " + std::to_string(whole + 1) + " is cut short");
  }
  return IoDone();
}

UserRecord UserRecordIn(const std::string& bytes, std::size_t index) {
  UserRecordBytes raw;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index * kUserRecordSize),
              kUserRecordSize, raw.begin());
  return DecodeUserRecord(raw);
}

IoStatus LoadUserFile(const std::string& path, std::vector<UserRecord>& out) {
  out.clear();
  std::string bytes;
  IoStatus status = ReadUserFileBytes(path, bytes);
  const std::size_t count = bytes.size() / kUserRecordSize;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(UserRecordIn(bytes, i));
  return status;
}

std::string EncodeUserFile(const std::vector<UserRecord>& records) {
  std::string bytes;
  bytes.reserve(records.size() * kUserRecordSize);
  for (const UserRecord& r : records) {
    UserRecordBytes raw = EncodeUserRecord(r);
    bytes.append(reinterpret_cast<const char*>(raw.begin()), raw.size());
  }
  return bytes;
}

}  // namespace kwazzle
