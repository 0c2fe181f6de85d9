#include "common/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/exit_codes.h"

namespace kwazzle {
namespace {

struct flock RangeOf(short type, std::int64_t start, std::int64_t length) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);  // 0: to the end of any size
  return lock;
}

int Control(int fd, int command, struct flock& lock) {
  int result;
  do {
    result = fcntl(fd, command, &lock);
  } while (result != 0 && errno == EINTR);
  return result;
}

short TypeOf(LockMode mode) { return mode == LockMode::kShared ? F_RDLCK : F_WRLCK; }

IoStatus LockFailed(const std::string& name) {
  return IoFailed(kExitAccessDenied, name, "lock", std::strerror(errno));
}

}  // namespace

IoStatus LockWholeFile(int fd, const std::string& name) {
  return LockRange(fd, 0, 0, LockMode::kExclusive, name);
}

void UnlockWholeFile(int fd) { UnlockRange(fd, 0, 0); }

IoStatus LockRange(int fd, std::int64_t start, std::int64_t length, LockMode mode,
                   const std::string& name) {
  struct flock lock = RangeOf(TypeOf(mode), start, length);
  if (Control(fd, F_OFD_SETLKW, lock) != 0) return LockFailed(name);
  return IoDone();
}

IoStatus TryLockRange(int fd, std::int64_t start, std::int64_t length, LockMode mode,
                      const std::string& name, bool& taken) {
  struct flock lock = RangeOf(TypeOf(mode), start, length);
  taken = Control(fd, F_OFD_SETLK, lock) == 0;
  if (!taken && errno != EAGAIN && errno != EACCES) return LockFailed(name);
  return IoDone();
}

void UnlockRange(int fd, std::int64_t start, std::int64_t length) {
  struct flock lock = RangeOf(F_UNLCK, start, length);
  Control(fd, F_OFD_SETLK, lock);
}

IoStatus RangeLockedElsewhere(int fd, std::int64_t start, std::int64_t length,
                              const std::string& name, bool& locked) {
  // Asking for an exclusive lock finds every lock of another open, shared ones too.
  struct flock lock = RangeOf(F_WRLCK, start, length);
  if (Control(fd, F_OFD_GETLK, lock) != 0) return LockFailed(name);
  locked = lock.l_type != F_UNLCK;
  return IoDone();
}

bool StillNamedBy(int fd, const std::string& path) {
  struct stat open_file, named;
  if (fstat(fd, &open_file) != 0 || stat(path.c_str(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace kwazzle
