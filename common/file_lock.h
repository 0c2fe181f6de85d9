// Whole-file locks between the programs that share a data file on several nodes.
//
// Open-file-description locks (F_OFD_*) belong to one open of the file, not to the process, so
// closing another descriptor of the same file (the door re-opens its files often) does not drop
// them, and two opens in one process exclude each other like two processes do.
#pragma once

#include "common/io_status.h"

#include <string>

namespace kwazzle {

// Wait for an exclusive lock on the whole file open as `fd`.
IoStatus LockWholeFile(int fd, const std::string& name);
// Give it back; closing `fd` gives it back too.
void UnlockWholeFile(int fd);

// Whether `fd` is still the file that `path` names now (false after another program replaced
// the file by renaming a new one over it, or removed it).
bool StillNamedBy(int fd, const std::string& path);

}  // namespace kwazzle
