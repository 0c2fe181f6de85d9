#include "door/banner.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace kwazzle {
namespace {

constexpr std::string_view kTagline = "The phrase game of every node";

// The colour form as a screen shows it: each ESC [ n C as n blanks, colour codes dropped.
// Unknown escapes fail the test.
std::string AsShown(const std::string& line) {
  static const std::set<std::string> allowed = {"\x1b[39m", "\x1b[0;35m", "\x1b[1m",
                                                "\x1b[0;1;35m", "\x1b[36m", "\x1b[0m"};
  std::string shown;
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] != '\x1b') {
      shown += line[at++];
      continue;
    }
    const std::size_t end = line.find_first_of("mC", at);
    EXPECT_NE(end, std::string::npos);
    const std::string code = line.substr(at, end - at + 1);
    if (code.back() == 'C') {
      shown.append(static_cast<std::size_t>(std::stoi(code.substr(2))), ' ');
    } else {
      EXPECT_TRUE(allowed.count(code)) << "escape " << code.substr(1);
    }
    at = end + 1;
  }
  return shown;
}

TEST(Banner, ColourFormShowsThePlainFormsShapes) {
  const std::vector<std::string> color = ColorBanner();
  const std::vector<std::string> plain = PlainBanner();
  ASSERT_EQ(color.size(), kBannerLines);
  ASSERT_EQ(plain.size(), kBannerLines);
  EXPECT_EQ(color.front().rfind("\x1b[39m", 0), 0u);
  EXPECT_TRUE(color.back().ends_with("\x1b[0m"));
  for (std::size_t i = 0; i < kBannerLines; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(AsShown(color[i]), plain[i]);
    EXPECT_EQ(plain[i].find('\x1b'), std::string::npos);
    // Blank runs are always cursor moves in colour, and no line carries trailing blanks.
    EXPECT_EQ(color[i].find("  "), std::string::npos);
    EXPECT_NE(plain[i].back(), ' ');
  }
}

TEST(Banner, LettersAreBlockCharactersInMagentaAndTheTaglineCyan) {
  const std::vector<std::string> plain = PlainBanner();
  for (std::size_t i = 0; i < kBannerLines; ++i) {
    std::string art = plain[i];
    if (i == 3) {
      ASSERT_TRUE(art.ends_with(kTagline));
      art.resize(art.size() - kTagline.size());
      EXPECT_GT(art.size(), 30u) << "the tagline sits in the right part of the line";
    }
    for (char c : art) {
      EXPECT_TRUE(c == ' ' || c == '\xDB' || c == '\xDC' || c == '\xDF') << "line " << i + 1;
    }
  }
  // The two rows of letters: lines 1-4 and 5-8 both carry blocks.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NE(plain[i].find('\xDB'), std::string::npos);

  const std::vector<std::string> color = ColorBanner();
  EXPECT_NE(color[3].find(std::string("\x1b[36m") + std::string(kTagline)), std::string::npos);
  // Full blocks are bright, half blocks plain magenta: the code before each block says which.
  const std::regex bright_half("\x1b\\[(1|0;1;35)m[\xDC\xDF]");
  const std::regex dim_full("\x1b\\[0;35m\xDB");
  for (const std::string& line : color) {
    EXPECT_FALSE(std::regex_search(line, bright_half));
    EXPECT_FALSE(std::regex_search(line, dim_full));
  }
}

}  // namespace
}  // namespace kwazzle
