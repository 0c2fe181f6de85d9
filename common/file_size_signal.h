// The file-size limit (ulimit -f) for every program of the game.
#pragma once

namespace kwazzle {

// Ignores SIGXFSZ, which would otherwise end the program at the first write past the limit,
// with temp files left and the caller's terminal raw. The write then fails with EFBIG and takes
// the disk-full path: 101 for the tools, 99 for the door, the terminal restored. Called first
// thing in every main.
void IgnoreFileSizeSignal();

}  // namespace kwazzle
