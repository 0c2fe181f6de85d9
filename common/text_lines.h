// The line rules of the game's text files (the configuration and the phrase list).
//
// A line ends at CR, and an LF right after the CR belongs to the same line end. A lone LF also
// ends a line: files written on Linux end their lines so, and under the old CR-only rule such
// a file would read as one single line. The text ends at its physical end or at the first
// Ctrl-Z, whichever comes first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

inline constexpr char kCtrlZ = 26;

// The text up to, not including, the first Ctrl-Z.
std::string_view TextBeforeCtrlZ(std::string_view bytes);

// The lines of a text, without their line ends. Text after the last line end is one more line;
// an end right after a line end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view bytes);

// Where the line that starts at `pos` ends, and where the next line starts.
struct LineSpan {
  std::size_t end;   // first character after the line's text
  std::size_t next;  // first character of the next line (past the line end)
};
LineSpan FindLineEnd(std::string_view text, std::size_t pos);

}  // namespace kwazzle
