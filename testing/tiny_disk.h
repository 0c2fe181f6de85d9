// Running a program on a small file system of its own, filled up to a chosen point, to see
// what it does when the disk is full (ENOSPC), not only at a file-size limit.
#pragma once

#include <map>
#include <string>

#include "testing/run_process.h"

namespace kwazzle::testing {

struct TinyDiskRun {
  bool mounted = false;  // false: no file system can be mounted here (the test should skip)
  ProcessResult process;
  std::map<std::string, std::string> files;  // every file in the folder afterwards
};

// Mounts a tmpfs over `run.cwd` in a mount namespace of its own (nothing outside sees it),
// puts `files` in it, fills it so that exactly `free_pages` pages of 4 KiB are left, runs
// `run` there and gives back what the run left. Each non-empty file takes whole pages. The
// filler (a file named FILLER) is left out of `files`.
TinyDiskRun RunOnTinyDisk(const ProcessRun& run, const std::map<std::string, std::string>& files,
                          int free_pages);

}  // namespace kwazzle::testing
