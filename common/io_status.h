// The result of a file operation, passed up to the one place that reports it.
#pragma once

#include <string>

namespace kwazzle {

struct IoStatus {
  int code = 0;           // 0 = done; otherwise a DOS error number, 100, 101 or 106
  std::string file;       // the file the operation was on
  std::string operation;  // "open", "create", "read", "write", "close", "number", ...
  std::string detail;     // the system's own words for the failure, when it gave any

  bool ok() const { return code == 0; }
};

IoStatus IoDone();
IoStatus IoFailed(int code, std::string file, std::string operation, std::string detail = "");

// The DOS error number that matches an errno from opening or creating `path`: 2 for a missing
// file, 3 when a directory on its path is missing, 5 for access denied, 4 for too many files.
int DosErrorForOpen(const std::string& path, int errno_value);
// The DOS error number for a failed write: 101 (the disk cannot take it) for every cause.
int DosErrorForWrite(int errno_value);

// One-line run-time error report of the tools, e.g.
// "Runtime error 2: cannot open USERS.DAT (file not found)".
std::string RunTimeErrorLine(const IoStatus& status);

// The door's fatal-error message for the same failure: "Runtime error: ", the number and the
// place, e.g. "Runtime error: 100 at read WORDS.DAT (disk read error: record 4 is cut short)".
std::string DoorRunTimeErrorText(const IoStatus& status);

}  // namespace kwazzle
