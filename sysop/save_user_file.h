// The manager's save: USERS.DAT replaced whole by the table's surviving records.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/io_status.h"
#include "common/user_record.h"

namespace kwazzle {

// Puts `bytes` in place as the file `path` (ReplaceFileWith, or a stand-in in tests).
using FileReplacer = std::function<IoStatus(const std::string& path, const std::string& bytes)>;

// Writes `records` as the new `path` and renames it over the old file in one step, so a failed
// save (a full disk) leaves the former file whole. The old file is held under an exclusive
// whole-file lock from before the new file is written until after the rename, since the door
// on other nodes takes the same lock around its own reads and writes of the file. A file that
// is gone since loading is created anew.
IoStatus SaveUserFile(const std::string& path, const std::vector<UserRecord>& records,
                      const FileReplacer& replace);

}  // namespace kwazzle
