// The check made on each bulletin file before either is replaced.
#pragma once

#include <string>

#include "common/io_status.h"

namespace kwazzle {

// Done when a file can be created under `path`: its directory exists and takes new files, and
// `path` is neither a directory nor the file `protected_path` (the user file, which kzblt only
// reads). Otherwise the failure of a create of `path`: 3 for a missing directory, 5 for the
// others. Leaves nothing behind.
IoStatus CheckBulletinTarget(const std::string& path, const std::string& protected_path);

}  // namespace kwazzle
