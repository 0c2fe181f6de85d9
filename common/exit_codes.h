// Every exit code the four programs use, in one place.
#pragma once

namespace kwazzle {

inline constexpr int kExitOk = 0;
// A tool's refused or aborted run (usage text, missing input, ABORT).
inline constexpr int kExitRefused = 1;
// An option the program does not know (-x, --anything): the usual Linux code for a usage error.
inline constexpr int kExitUnknownOption = 2;
// DOS error numbers, kept because batch files on the board test them.
inline constexpr int kExitFileNotFound = 2;
inline constexpr int kExitPathNotFound = 3;
inline constexpr int kExitTooManyFiles = 4;
inline constexpr int kExitAccessDenied = 5;
// Run-time errors of the tools.
inline constexpr int kExitReadError = 100;   // a read returned less than a whole record
inline constexpr int kExitWriteError = 101;  // a write the disk could not take
inline constexpr int kExitBadNumber = 106;   // a number that cannot be read
// The door kit's fatal-error exit.
inline constexpr int kExitDoorFatal = 99;

}  // namespace kwazzle
