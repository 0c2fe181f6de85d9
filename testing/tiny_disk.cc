#include "testing/tiny_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "testing/temp_dir.h"

namespace kwazzle::testing {
namespace {

constexpr const char* kFiller = "FILLER";

// The child's report: fields as a length (8 bytes) and the bytes.
void Put(std::string& into, const std::string& field) {
  std::uint64_t size = field.size();
  into.append(reinterpret_cast<const char*>(&size), sizeof size);
  into += field;
}

bool Take(const std::string& from, std::size_t& at, std::string& field) {
  std::uint64_t size = 0;
  if (at + sizeof size > from.size()) return false;
  std::copy_n(from.data() + at, sizeof size, reinterpret_cast<char*>(&size));
  at += sizeof size;
  if (at + size > from.size()) return false;
  field = from.substr(at, size);
  at += size;
  return true;
}

std::uint64_t FreePages(const std::string& dir) {
  struct statvfs info {};
  if (statvfs(dir.c_str(), &info) != 0) return 0;
  return info.f_bavail * info.f_bsize / 4096;
}

// Fills `dir` until `free_pages` pages are left.
bool Fill(const std::string& dir, std::uint64_t free_pages) {
  const int fd = open((dir + "/" + kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const std::string page(4096, 'f');
  while (FreePages(dir) > free_pages) {
    if (write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size())) break;
  }
  close(fd);
  return FreePages(dir) == free_pages;
}

// In the child: everything the run left in `dir`.
std::string Report(const std::string& dir, const ProcessResult& result) {
  std::string report;
  Put(report, std::to_string(result.exit_code));
  Put(report, result.timed_out ? "1" : "0");
  Put(report, result.out);
  Put(report, result.err);
  if (DIR* listing = opendir(dir.c_str())) {
    while (dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      const std::string path = dir + "/" + name;
      struct stat st {};
      if (name == kFiller || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      Put(report, name);
      Put(report, ReadBytes(path));
    }
    closedir(listing);
  }
  return report;
}

}  // namespace

TinyDiskRun RunOnTinyDisk(const ProcessRun& run, const std::map<std::string, std::string>& files,
                          int free_pages) {
  int report_pipe[2];
  if (pipe2(report_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(report_pipe[0]);
    std::string report;
    const std::string& dir = run.cwd;
    const bool mounted = unshare(CLONE_NEWNS) == 0 &&
                         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m") == 0;
    if (mounted) {
      for (const auto& [name, bytes] : files) WriteBytes(dir + "/" + name, bytes);
      if (Fill(dir, static_cast<std::uint64_t>(free_pages))) report = Report(dir, RunProcess(run));
    }
    for (std::size_t done = 0; done < report.size();) {
      const ssize_t n = write(report_pipe[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(report_pipe[1]);
  std::string report;
  char buffer[65536];
  for (ssize_t n; (n = read(report_pipe[0], buffer, sizeof buffer)) > 0;) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(report_pipe[0]);
  waitpid(pid, nullptr, 0);

  TinyDiskRun result;
  std::size_t at = 0;
  std::string code, timed_out;
  if (!Take(report, at, code) || !Take(report, at, timed_out) ||
      !Take(report, at, result.process.out) || !Take(report, at, result.process.err)) {
    return result;  // nothing mounted
  }
  result.mounted = true;
  result.process.exit_code = std::stoi(code);
  result.process.timed_out = timed_out == "1";
  for (std::string name, bytes; Take(report, at, name) && Take(report, at, bytes);) {
    result.files[name] = bytes;
  }
  return result;
}

}  // namespace kwazzle::testing
