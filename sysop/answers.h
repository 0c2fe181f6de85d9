// The sysop's typed answers: lines from standard input, read as a command letter, a number or
// a text. Every reader gives std::nullopt when standard input has ended, so a batch file that
// runs out of answers ends the program instead of looping.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kwazzle {

// The longest text answer kept; the rest of a longer line is dropped.
inline constexpr std::size_t kAnswerLineSize = 255;

// Said when an answer to a number prompt is not a number; the prompt is then shown again.
inline constexpr std::string_view kNotANumberMessage = "Please enter a number.";

// One typed line without its line end (a CR before the LF is dropped too, for answer files
// written on DOS), cut to kAnswerLineSize.
std::optional<std::string> ReadAnswerLine(std::istream& in);

// The first character of the line ('\0' for an empty line), a to z turned to upper case.
std::optional<char> ReadCommandLetter(std::istream& in);

enum class NumberAnswerKind { kBlank, kNumber, kNotANumber };
struct NumberAnswer {
  NumberAnswerKind kind = NumberAnswerKind::kBlank;
  std::int32_t value = 0;
};

// A line read as a signed decimal integer: leading blanks and tabs skipped, then an optional
// + or -, then digits ending at the line's end or at a blank or tab (what follows is
// discarded). A line of only blanks is kBlank; letters, digits run into other characters and
// values outside 32 bits are kNotANumber.
NumberAnswer ParseNumberAnswer(std::string_view line);

// Write `prompt` (left open) and read a number; blank lines are skipped without a word, an
// answer that is not a number gets kNotANumberMessage on a line of its own and the prompt again.
std::optional<std::int32_t> AskNumber(std::istream& in, std::ostream& out,
                                      std::string_view prompt);

}  // namespace kwazzle
