#include "common/record_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/exit_codes.h"

namespace kwazzle {

static std::string SystemWords(int errno_value) { return std::strerror(errno_value); }

IoStatus CountRecords(int fd, std::size_t record_size, const std::string& name,
                      std::int64_t& count) {
  struct stat st;
  if (fstat(fd, &st) != 0) return IoFailed(kExitReadError, name, "read", SystemWords(errno));
  count = static_cast<std::int64_t>(st.st_size) / static_cast<std::int64_t>(record_size);
  return IoDone();
}

IoStatus ReadRecordAt(int fd, std::int64_t index, std::size_t record_size, std::uint8_t* out,
                      bool& at_end, const std::string& name) {
  at_end = false;
  off_t offset = static_cast<off_t>(index) * static_cast<off_t>(record_size);
  std::size_t done = 0;
  while (done < record_size) {
    ssize_t n = pread(fd, out + done, record_size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFailed(kExitReadError, name, "read", SystemWords(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done == 0) {
    at_end = true;
    return IoDone();
  }
  if (done < record_size) {
    return IoFailed(kExitReadError, name, "read",
                    "record " + std::to_string(index + 1) + " is cut short");
  }
  return IoDone();
}

IoStatus ReadRecordsAt(int fd, std::int64_t first, std::size_t record_size,
                       std::size_t max_records, std::uint8_t* out, std::size_t& got,
                       std::size_t& tail_bytes, const std::string& name) {
  const off_t offset = static_cast<off_t>(first) * static_cast<off_t>(record_size);
  const std::size_t want = max_records * record_size;
  std::size_t done = 0;
  while (done < want) {
    ssize_t n = pread(fd, out + done, want - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFailed(kExitReadError, name, "read", SystemWords(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  got = done / record_size;
  tail_bytes = done % record_size;
  return IoDone();
}

IoStatus WriteRecordAt(int fd, std::int64_t index, std::size_t record_size,
                       const std::uint8_t* bytes, const std::string& name) {
  off_t offset = static_cast<off_t>(index) * static_cast<off_t>(record_size);
  std::size_t done = 0;
  while (done < record_size) {
    ssize_t n = pwrite(fd, bytes + done, record_size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoFailed(DosErrorForWrite(errno), name, "write", SystemWords(errno));
    }
    if (n == 0) return IoFailed(kExitWriteError, name, "write", "disk full");
    done += static_cast<std::size_t>(n);
  }
  return IoDone();
}

IoStatus ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoFailed(DosErrorForOpen(path, errno), path, "open", SystemWords(errno));
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      close(fd);
      return IoFailed(kExitReadError, path, "read", SystemWords(saved));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return IoDone();
}

IoStatus ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return IoFailed(DosErrorForOpen(path, errno), path, "open", SystemWords(errno));
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return IoFailed(kExitAccessDenied, path, "open", "not a regular file");
  }
  char buffer[65536];
  while (out.size() < max_bytes) {
    std::size_t want = std::min(sizeof buffer, max_bytes - out.size());
    ssize_t n = read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      close(fd);
      return IoFailed(kExitReadError, path, "read", SystemWords(saved));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return IoDone();
}

IoStatus SplitRecords(const std::string& bytes, std::size_t record_size, const std::string& name,
                      std::vector<std::string>& out) {
  out.clear();
  std::size_t whole = bytes.size() / record_size;
  out.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) out.push_back(bytes.substr(i * record_size, record_size));
  if (bytes.size() % record_size != 0) {
    return IoFailed(kExitReadError, name, "read",
                    "record " + std::to_string(whole + 1) + " is cut short");
  }
  return IoDone();
}

}  // namespace kwazzle
