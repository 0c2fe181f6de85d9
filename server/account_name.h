// The rules for a player's name at sign-up and sign-in: what a caller may type, and the stored
// form the door's records use (upper case, one blank between words).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwazzle {

inline constexpr std::size_t kAccountNameMax = 25;

// The stored form of a typed name, or nothing when the name breaks the rules: letters, digits,
// blanks and the marks . ' - _ only, at least one letter or digit, at most 25 characters once
// blanks at both ends are dropped and runs of blanks inside are made one. Letters become upper
// case. No control byte, no byte above 126 and no path separator can pass, so the name is safe
// in the door information file and in the log.
std::optional<std::string> AccountName(std::string_view typed);

}  // namespace kwazzle
