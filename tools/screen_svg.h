// A caller's screen as an SVG picture: the cells in a 9x16 grid (the VGA text screen's shape),
// the 16 colours of a BBS terminal, the block and line characters of code page 437 drawn as
// shapes so that they join, every other glyph as text, and the cursor as a short bar.
#pragma once

#include <string>

#include "door/testing/terminal_screen.h"

namespace kwazzle::tools {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

// The colour of one of the 16 as "#RRGGBB".
std::string ScreenColour(int number);

std::string ScreenSvg(const door_test::TerminalScreen& screen);

}  // namespace kwazzle::tools
