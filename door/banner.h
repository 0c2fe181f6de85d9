// The title banner of the door: nine lines drawing the game's name in block characters
// (code page 437: 219 full, 220 lower half, 223 upper half) in two rows of letters, with the
// tagline in the right part of the fourth line.
#pragma once

#include <string>
#include <vector>

namespace kwazzle {

inline constexpr std::size_t kBannerLines = 9;

// The colour form: letters in magenta and bright magenta, the tagline in cyan, every run of
// two or more blanks inside a line sent as a cursor-forward sequence (ESC [ n C) and trailing
// blanks left out; the first line starts with ESC [ 39 m, the last ends with ESC [ 0 m.
std::vector<std::string> ColorBanner();
// The plain form: the same shapes and tagline, blanks as blanks (trailing ones left out), no
// escape sequences.
std::vector<std::string> PlainBanner();

}  // namespace kwazzle
