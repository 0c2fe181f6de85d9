#include "sysop/save_user_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "common/file_lock.h"
#include "common/user_file.h"

namespace kwazzle {

IoStatus SaveUserFile(const std::string& path, const std::vector<UserRecord>& records,
                      const FileReplacer& replace) {
  std::string bytes = EncodeUserFile(records);
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    int saved = errno;
    // Gone since loading: the save creates it anew, so the sysop's table is not thrown away.
    // There is no former file to lock.
    if (saved == ENOENT) return replace(path, bytes);
    return IoFailed(DosErrorForOpen(path, saved), path, "open", std::strerror(saved));
  }
  IoStatus status = LockWholeFile(fd, path);
  if (status.ok()) status = replace(path, bytes);
  close(fd);  // gives the lock back, after the rename
  return status;
}

}  // namespace kwazzle
