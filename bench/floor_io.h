// The floor programs' few file and line helpers: whole writes, block reads, a buffered key
// reader, a file replaced in one step. Any failure ends the program (exit 1).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kwazzle::bench {

[[noreturn]] void FloorFail(const std::string& what);
void WriteAll(int fd, std::string_view bytes);
// Every byte of the file, read in 1 MiB blocks.
std::string ReadInBlocks(const std::string& path);
// The file written beside `path`, synced and renamed over it.
void ReplaceFile(const std::string& path, std::string_view bytes);

// Calls `take(records, count)` for the whole records of `fd` in blocks of about 1 MiB.
void ForEachRecordBlock(int fd, std::size_t record_size,
                        const std::function<void(const char*, std::size_t)>& take);

// A file written in 1 MiB pieces beside `path`, synced and renamed over it by Finish.
class StreamedFile {
 public:
  explicit StreamedFile(const std::string& path);
  void Write(std::string_view bytes);
  void Finish();

 private:
  std::string path_;
  int fd_;
  std::string pending_;
};

// Standard input, read in blocks as keys arrive.
class KeyInput {
 public:
  // The next byte; -1 at the end of input.
  int Key();
  // The bytes up to the next CR or LF (which is dropped, with an LF after a CR).
  std::string Line();

 private:
  char buffer_[512];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace kwazzle::bench
