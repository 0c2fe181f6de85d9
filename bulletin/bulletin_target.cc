#include "bulletin/bulletin_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/exit_codes.h"

namespace kwazzle {

IoStatus CheckBulletinTarget(const std::string& path, const std::string& protected_path) {
  if (path.empty()) return IoFailed(kExitPathNotFound, path, "create", "no file name");
  struct stat target;
  if (stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) {
      return IoFailed(kExitAccessDenied, path, "create", "it is a directory");
    }
    struct stat guarded;
    if (stat(protected_path.c_str(), &guarded) == 0 && guarded.st_dev == target.st_dev &&
        guarded.st_ino == target.st_ino) {
      return IoFailed(kExitAccessDenied, path, "create", "it is the user file");
    }
  }
  // A probe beside the target, so the real file is not touched until its new bytes are ready.
  std::string probe = path + ".probe-" + std::to_string(getpid());
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int saved = errno;
    return IoFailed(DosErrorForOpen(path, saved), path, "create", std::strerror(saved));
  }
  close(fd);
  unlink(probe.c_str());
  return IoDone();
}

}  // namespace kwazzle
