#include "common/text_lines.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(TextLinesTest, LineEndsAndTheEndOfText) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},      // LF then CR: two line ends
      {"A\r\n\x1A" "B\r\n", {"A"}},     // Ctrl-Z ends the text
      {"\r\n", {""}},
      {"A\r\r\n", {"A", ""}},
  };
  for (const auto& [text, lines] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_EQ(SplitTextLines(text), lines);
  }
}

}  // namespace
}  // namespace kwazzle
