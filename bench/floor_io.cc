#include "bench/floor_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kwazzle::bench {

void FloorFail(const std::string& what) {
  std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) FloorFail("write");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string ReadInBlocks(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) FloorFail("open " + path);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  constexpr std::size_t kBlock = 1 << 20;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, std::min(kBlock, bytes.size() - done));
    if (n < 0) FloorFail("read " + path);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  return bytes;
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) FloorFail("create " + temporary);
  WriteAll(fd, bytes);
  if (::fsync(fd) != 0 || ::close(fd) != 0) FloorFail("sync " + temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) FloorFail("rename " + temporary);
}

void ForEachRecordBlock(int fd, std::size_t record_size,
                        const std::function<void(const char*, std::size_t)>& take) {
  const std::size_t block_records = (1 << 20) / record_size;
  const std::unique_ptr<char[]> block(new char[block_records * record_size]);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block.get(), block_records * record_size, at);
    if (n < 0) FloorFail("read");
    const std::size_t records = static_cast<std::size_t>(n) / record_size;
    if (records == 0) return;
    take(block.get(), records);
    at += static_cast<off_t>(records * record_size);
  }
}

StreamedFile::StreamedFile(const std::string& path)
    : path_(path),
      fd_(::open((path + ".new").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
  if (fd_ < 0) FloorFail("create " + path + ".new");
}

void StreamedFile::Write(std::string_view bytes) {
  pending_ += bytes;
  if (pending_.size() >= (1 << 20)) {
    WriteAll(fd_, pending_);
    pending_.clear();
  }
}

void StreamedFile::Finish() {
  WriteAll(fd_, pending_);
  if (::fsync(fd_) != 0 || ::close(fd_) != 0) FloorFail("sync " + path_);
  if (::rename((path_ + ".new").c_str(), path_.c_str()) != 0) FloorFail("rename " + path_);
}

int KeyInput::Key() {
  if (next_ == end_) {
    ssize_t n;
    do {
      n = ::read(0, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return -1;
    next_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  return static_cast<unsigned char>(buffer_[next_++]);
}

std::string KeyInput::Line() {
  std::string line;
  for (;;) {
    const int key = Key();
    if (key < 0 || key == '\n') return line;
    if (key == '\r') {
      // An LF right after the CR belongs to it; anything else is the next key.
      if (next_ < end_ && buffer_[next_] == '\n') ++next_;
      return line;
    }
    line += static_cast<char>(key);
  }
}

}  // namespace kwazzle::bench
