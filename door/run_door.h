// The door's whole run for one caller visit, and its two ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

inline constexpr const char* kWordsMissingMessage =
    "Words data file is missing!  Notify Sysop.";

// The program's entry (`args` without the program name): start-up, title, the caller found or
// registered, the command menu, CloseDoor. Ends in CloseDoor, KitExit (local test mode, no file
// touched) or a fatal stop; never returns.
[[noreturn]] void RunDoor(const std::vector<std::string>& args);
// Closes WORDS.DAT, writes the caller's record back, closes USERS.DAT and leaves through
// KitExit.
[[noreturn]] void CloseDoor();
// The message in bright white and in the caller log, the version line, KitExit. No data file is
// written: it is used before the caller's record is known.
[[noreturn]] void FatalStop(std::string_view message);

}  // namespace kwazzle
