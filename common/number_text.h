// The number rule shared by the configuration file and the door's menu: an optional sign (+ or
// -), then decimal digits, or a dollar sign and hexadecimal digits; nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kwazzle {

// The value of `text` when the whole text follows the rule and the value fits in 32 bits.
std::optional<std::int32_t> ParseNumberText(std::string_view text);

}  // namespace kwazzle
