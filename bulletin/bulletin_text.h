// The bytes of the two score bulletins: plain text, and colour with ANSI sequences. Lines end
// with CR LF; box characters are single code page 437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/user_record.h"

namespace kwazzle {

// The colour bulletin's file name: the plain one with G appended (BLT5 -> BLT5G).
std::string ColorBulletinName(const std::string& bulletin_name);

// The plain bulletin listing `entries` in their order. `entry_limit` from 1 to 999 puts
// " Top N" on the title line; otherwise the title line ends in 7 blanks, as do the box lines.
std::string PlainBulletin(const std::vector<UserRecord>& entries, std::int16_t entry_limit);

// The colour bulletin of the same entries: no trailing blanks, and a closing line that resets
// the colours.
std::string ColorBulletin(const std::vector<UserRecord>& entries, std::int16_t entry_limit);

}  // namespace kwazzle
