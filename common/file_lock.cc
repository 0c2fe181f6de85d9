#include "common/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/exit_codes.h"

namespace kwazzle {

static int SetLock(int fd, short type, int command) {
  struct flock lock;
  std::memset(&lock, 0, sizeof lock);
  lock.l_type = type;
  lock.l_whence = SEEK_SET;  // l_start 0, l_len 0: the whole file, however long it grows
  int result;
  do {
    result = fcntl(fd, command, &lock);
  } while (result != 0 && errno == EINTR);
  return result;
}

IoStatus LockWholeFile(int fd, const std::string& name) {
  if (SetLock(fd, F_WRLCK, F_OFD_SETLKW) != 0) {
    return IoFailed(kExitAccessDenied, name, "lock", std::strerror(errno));
  }
  return IoDone();
}

void UnlockWholeFile(int fd) { SetLock(fd, F_UNLCK, F_OFD_SETLK); }

bool StillNamedBy(int fd, const std::string& path) {
  struct stat open_file, named;
  if (fstat(fd, &open_file) != 0 || stat(path.c_str(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace kwazzle
