// Running a program against a disk that takes no more bytes.
#pragma once

#include "testing/run_process.h"

namespace kwazzle::testing {

// Whether RunOnFullDisk can be used here (it needs /bin/sh to set the limit).
bool CanRunOnFullDisk();

// `run` under a file-size limit of zero, with the signal that would otherwise end the program
// ignored, so every write that would grow a file fails with an error, as on a full disk. Works
// for root too. A program that still ends with 0 was not limited (the caller should skip).
ProcessResult RunOnFullDisk(const ProcessRun& run);

}  // namespace kwazzle::testing
