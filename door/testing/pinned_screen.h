// Pinned screens: a screen as a small text file that a diff can show, and the comparison of a
// screen with its file. Setting KWAZZLE_UPDATE_SCREENS=1 in the environment makes the
// comparison write the file instead (tools/update-screens.sh does that for every screen).
//
// The file: a line with the size and the cursor, then the screen in a frame of + - |, one
// line a row. A colour layer follows when any character is not gray on black: one letter a
// cell for its colour, k r g y b m c w (black red green yellow blue magenta cyan gray), upper
// case for the bright form, blank cells left blank. A background layer and an attribute
// layer (b blink, u underline, r reverse) follow only when some cell needs them.
#pragma once

#include <string>
#include <string_view>

#include "door/testing/terminal_screen.h"

namespace kwazzle::door_test {

inline constexpr const char* kUpdateScreensVariable = "KWAZZLE_UPDATE_SCREENS";

std::string ScreenPicture(const TerminalScreen& screen);

// Compares `picture` with the file `path` (relative to the source tree, or absolute) as a
// test expectation; in update mode writes `path` when it differs and expects nothing.
void ExpectPinnedScreen(const std::string& picture, std::string_view path);

}  // namespace kwazzle::door_test
