// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

namespace kwazzle::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(std::string_view name) const;

 private:
  std::string path_;
};

// Whole-file helpers; a missing file reads as empty and `exists` says so.
std::string ReadBytes(const std::string& path, bool* exists = nullptr);
void WriteBytes(const std::string& path, std::string_view bytes);
bool PathExists(const std::string& path);

// A program of build/bin, and a file of the source tree.
std::string BinPath(std::string_view program);
std::string SourcePath(std::string_view relative);

}  // namespace kwazzle::testing
