// The 25-character, blank-padded name fields of both record files (no length byte).
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kwazzle {

inline constexpr std::size_t kNameSize = 25;
using NameField = std::array<char, kNameSize>;

// Cut to 25 characters or fill with blanks to 25.
NameField PadName(std::string_view text);
// All 25 characters, trailing blanks included.
inline std::string_view NameText(const NameField& name) { return {name.data(), name.size()}; }

}  // namespace kwazzle
