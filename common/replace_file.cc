#include "common/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/exit_codes.h"

namespace kwazzle {
namespace {

std::string BaseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NewFileName(const std::string& path) { return path + ".new-" + std::to_string(getpid()); }

// A writer is gone when no process has its number; a file with this program's own number is
// always a former program's (numbers are used again), since this one names its file only
// after the clean-up.
bool WriterGone(pid_t writer) {
  if (writer == getpid()) return true;
  return kill(writer, 0) != 0 && errno == ESRCH;
}

IoStatus WriteFailed(const std::string& path, int errno_value) {
  return IoFailed(DosErrorForWrite(errno_value), path, "write", std::strerror(errno_value));
}

// An unnamed file in `folder`, or -1 (errno set) when the file system has none.
int OpenUnnamed(const std::string& folder) {
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool NoUnnamedFiles(int errno_value) {
  return errno_value == EOPNOTSUPP || errno_value == EISDIR || errno_value == EINVAL;
}

// Gives the unnamed file open as `fd` the name `name`.
int LinkUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

IoStatus WriteAll(int fd, std::string_view bytes, const std::string& name) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WriteFailed(name, n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  return IoDone();
}

void RemoveStaleNewFiles(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = BaseOf(path) + ".new-";
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (WriterGone(static_cast<pid_t>(std::stol(digits)))) unlink((folder + "/" + name).c_str());
  }
  closedir(listing);
}

IoStatus ReplaceFileStreamed(const std::string& path, const ContentWriter& write_content) {
  RemoveStaleNewFiles(path);
  const std::string temp = NewFileName(path);
  bool named = false;  // the new file has the name `temp` already (no unnamed files here)
  int fd = OpenUnnamed(FolderOf(path));
  if (fd < 0 && NoUnnamedFiles(errno)) {
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    named = true;
  }
  if (fd < 0) {
    // Reported under the file's own name: it is what the caller asked for.
    return IoFailed(DosErrorForOpen(path, errno), path, "create", std::strerror(errno));
  }
  auto give_up = [&](const IoStatus& status) {
    close(fd);
    if (named) unlink(temp.c_str());
    return status;
  };
  // Keep the former file's permissions where there was one.
  struct stat st;
  if (stat(path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  IoStatus status = write_content(fd);
  if (!status.ok()) return give_up(status);
  if (fsync(fd) != 0) return give_up(WriteFailed(path, errno));
  if (!named) {
    if (LinkUnnamed(fd, temp) != 0) return give_up(WriteFailed(path, errno));
    named = true;
  }
  if (close(fd) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    return WriteFailed(path, saved);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    unlink(temp.c_str());
    return WriteFailed(path, saved);
  }
  return IoDone();
}

IoStatus ReplaceFileWith(const std::string& path, const std::string& bytes) {
  return ReplaceFileStreamed(path, [&](int fd) { return WriteAll(fd, bytes, path); });
}

}  // namespace kwazzle
