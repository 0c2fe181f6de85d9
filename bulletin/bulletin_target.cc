#include "bulletin/bulletin_target.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/door_config.h"
#include "common/exit_codes.h"
#include "common/replace_file.h"
#include "common/user_file.h"

namespace kwazzle {

std::vector<GuardedFile> GameFiles() {
  return {{kUserFileName, "the user file"},
          {"WORDS.DAT", "the phrase file"},
          {kDefaultConfigName, "the configuration file"}};
}

IoStatus CheckBulletinTarget(const std::string& path, const std::vector<GuardedFile>& guarded) {
  if (path.empty()) return IoFailed(kExitPathNotFound, path, "create", "no file name");
  struct stat target;
  if (stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) {
      return IoFailed(kExitAccessDenied, path, "create", "it is a directory");
    }
    for (const GuardedFile& file : guarded) {
      struct stat game_file;
      if (stat(file.path.c_str(), &game_file) == 0 && game_file.st_dev == target.st_dev &&
          game_file.st_ino == target.st_ino) {
        return IoFailed(kExitAccessDenied, path, "create", "it is " + file.what);
      }
    }
  }
  // A file of the folder's own without a name, so the real file is not touched until its new
  // bytes are ready, and nothing is left behind whatever happens; a named probe where the file
  // system has no unnamed files.
  int fd = open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    if (fd < 0) {
      const int saved = errno;
      return IoFailed(DosErrorForOpen(path, saved), path, "create", std::strerror(saved));
    }
    close(fd);
    return IoDone();
  }
  std::string probe = path + ".probe-" + std::to_string(getpid());
  fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int saved = errno;
    return IoFailed(DosErrorForOpen(path, saved), path, "create", std::strerror(saved));
  }
  close(fd);
  unlink(probe.c_str());
  return IoDone();
}

}  // namespace kwazzle
