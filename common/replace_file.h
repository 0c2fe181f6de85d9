// Replacing a file whole in one step, so that a reader finds either the former file or the new
// one and a failure part-way (a full disk) leaves the former file whole.
//
// The new bytes go to a file without a name (O_TMPFILE) in the same folder, are synced, and
// only then get a name: `path`.new-PID for the moment it takes to rename it over `path`. A
// program killed while it writes leaves nothing behind. Where the file system has no unnamed
// files, the new file has that name while it is written; every replacement of `path` first
// removes such files whose writer is gone, so killed writers' files do not pile up.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/io_status.h"

namespace kwazzle {

// Puts the new file's bytes out on `fd`, by as many writes as it likes (WriteAll).
using ContentWriter = std::function<IoStatus(int fd)>;

// Replace `path` with what `write` puts out. The former file's permissions are kept; failures
// are reported under `path`'s name (2 or 3 when its folder is missing, 5 when it refuses new
// files, 101 for a write the disk cannot take, or what `write` returned).
IoStatus ReplaceFileStreamed(const std::string& path, const ContentWriter& write);
// The same with the bytes at hand.
IoStatus ReplaceFileWith(const std::string& path, const std::string& bytes);

// Writes all of `bytes` to `fd`; a write that takes nothing is a full disk (101).
IoStatus WriteAll(int fd, std::string_view bytes, const std::string& name);

// Removes files named `path`.new-N in `path`'s folder whose writer N is no longer running.
void RemoveStaleNewFiles(const std::string& path);

// The folder of `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace kwazzle
