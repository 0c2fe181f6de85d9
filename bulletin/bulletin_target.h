// The check made on each bulletin file before either is replaced.
#pragma once

#include <string>
#include <vector>

#include "common/io_status.h"

namespace kwazzle {

// A file in the door folder a bulletin must never replace, and what it is ("the user file").
struct GuardedFile {
  std::string path;
  std::string what;
};

// The game's own files in the current folder: USERS.DAT, WORDS.DAT and the configuration
// file KWAZZLE.CNF.
std::vector<GuardedFile> GameFiles();

// Done when a file can be created under `path`: its directory exists and takes new files, and
// `path` is neither a directory nor one of the `guarded` files (under any name: the same file
// is found by its identity, so ./USERS.DAT and a link to it are refused too). Otherwise the
// failure of a create of `path`: 3 for a missing directory, 5 for the others. Leaves nothing
// behind.
IoStatus CheckBulletinTarget(const std::string& path, const std::vector<GuardedFile>& guarded);

}  // namespace kwazzle
