// The manager's command line: the letters U, Z and B anywhere in the first argument.
#pragma once

#include <string>
#include <vector>

namespace kwazzle {

struct SysopFlags {
  bool Unattended = false;          // U: no menu, save at once
  bool Delete_zero_scores = false;  // Z: the save leaves out players with score 0
  bool Rid_Bonus_Discs = false;     // B: the save clears everyone's bonus discs
};

// Only args[0] counts, in either case, letters in any order with anything around them;
// further arguments are ignored ("Z B" sets Z only).
SysopFlags ReadCommandLetters(const std::vector<std::string>& args);

}  // namespace kwazzle
