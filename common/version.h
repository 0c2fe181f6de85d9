// The version of this Linux build of the programs, as `--version` shows it. The game's own
// version line ("Kwazzle version 1.21 ...") is part of its screens and does not change with it.
#pragma once

#include <string_view>

namespace kwazzle {

inline constexpr std::string_view kKwazzleVersion = KWAZZLE_VERSION;

}  // namespace kwazzle
