// The test screen on byte sequences whose screens are known: text and line ends, cursor
// moves, erasing, the line end at column 80, colours, code page 437 glyphs, and text that
// went by before the caller could read it.
#include "door/testing/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwazzle::door_test {
namespace {

struct KnownScreen {
  const char* what;
  std::vector<std::string> feeds;  // fed one after another
  std::vector<std::string> rows;   // the first rows of the screen (the rest blank)
  ScreenPos cursor;
};

TEST(TerminalScreenTest, KnownByteSequencesGiveKnownScreens) {
  const std::string eighty(80, 'x');
  const KnownScreen cases[] = {
      {"lines end in CR LF", {"AB\r\nC"}, {"AB", "C"}, {1, 1}},
      {"a lone LF keeps the column", {"AB\nC"}, {"AB", "  C"}, {1, 3}},
      {"cursor position and forward", {"\x1b[3;5HX\x1b[2CY"}, {"", "", "    X  Y"}, {2, 8}},
      {"backspace then overwrite", {"(10) \b\b\b\b\b(9) "}, {"(9)"}, {0, 4}},
      {"the screen clear homes the cursor", {"old\r\nrows", "\x1b[2Jnew"}, {"new", ""}, {0, 3}},
      {"a screen clear split over two sends", {"old\x1b[", "2Jnew"}, {"new"}, {0, 3}},
      {"erase to the end of the line", {"prompt: answer\r\x1b[Kdone"}, {"done"}, {0, 4}},
      {"blanks over an answer", {"More? Y\r       \rnext"}, {"next"}, {0, 4}},
      // The cursor waits at the last column: a CR LF after 80 characters starts the very next
      // row, with no empty row between; an 81st character wraps.
      {"CR LF at column 80", {eighty + "\r\nnext"}, {eighty, "next"}, {1, 4}},
      {"the 81st character wraps", {eighty + "y"}, {eighty, "y"}, {1, 1}},
      {"the cursor stays on the last column", {eighty}, {eighty}, {0, 79}},
      {"code page 437 glyphs", {"\xDA\xC4\xBF \xDB\xDC\xDF \xF0 \x9C"}, {"┌─┐ █▄▀ ≡ £"}, {0, 11}},
      {"colour codes take no room", {"\x1b[1;31mred\x1b[0m"}, {"red"}, {0, 3}},
  };
  for (const KnownScreen& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalScreen screen(4, 80);
    for (const std::string& feed : c.feeds) screen.Feed(feed);
    for (int row = 0; row < screen.rows(); ++row) {
      const std::string expected = row < static_cast<int>(c.rows.size()) ? c.rows[row] : "";
      EXPECT_EQ(screen.Row(row), expected) << "row " << row;
    }
    EXPECT_EQ(screen.Cursor().row, c.cursor.row);
    EXPECT_EQ(screen.Cursor().col, c.cursor.col);
  }
}

TEST(TerminalScreenTest, ScrollingKeepsTheLastRows) {
  TerminalScreen screen(3, 80);
  screen.Feed("1\r\n2\r\n3\r\n4\r\n5");
  EXPECT_EQ(screen.Text(), "3\n4\n5\n");
}

TEST(TerminalScreenTest, ColoursAsABbsTerminalShowsThem) {
  TerminalScreen screen(2, 80);
  // Bold shows bright; ESC [0m goes back to gray; a colour without bold is the dim one; bold
  // alone brightens the colour in force; the board's colour codes set a background.
  screen.Feed(
      "\x1b[1;31mR\x1b[0mg\x1b[0;35mm\x1b[1mM\x1b[0;1;35mM\x1b[36mC\x1b[0m\x1b[1mW"
      "\x1b[0;1;37;44mB\x1b[0;5;33;40mb\x1b[0;7mr\x1b[0m ");
  struct Expected {
    char32_t ch;
    int fg;
    int bg;
    bool blink;
  };
  const Expected cells[] = {
      {U'R', 9, 0, false},  {U'g', 7, 0, false},  {U'm', 5, 0, false},  {U'M', 13, 0, false},
      {U'M', 13, 0, false}, {U'C', 14, 0, false}, {U'W', 15, 0, false}, {U'B', 15, 4, false},
      {U'b', 3, 0, true},   {U'r', 0, 7, false},  {U' ', 7, 0, false},
  };
  for (int col = 0; col < static_cast<int>(std::size(cells)); ++col) {
    SCOPED_TRACE("column " + std::to_string(col));
    const ScreenCell cell = screen.Cell(0, col);
    EXPECT_EQ(cell.ch, cells[col].ch);
    EXPECT_EQ(cell.fg, cells[col].fg);
    EXPECT_EQ(cell.bg, cells[col].bg);
    EXPECT_EQ(cell.blink, cells[col].blink);
  }
  EXPECT_TRUE(screen.Cell(0, 9).reverse);
}

// A three-row screen: what the caller had read may go; text sent since the last key may not.
TEST(TerminalScreenTest, TextGoneBeforeTheCallerReadItIsUnread) {
  struct Case {
    const char* what;
    std::vector<std::string> before_key;  // sent, then the caller reads and types `key`
    char key;
    std::string after_key;  // sent before the next key
    std::vector<std::string> unread;
  };
  const Case cases[] = {
      {"read rows scroll away", {"one\r\ntwo\r\nthree? "}, 'y', "y\r\nfour\r\nfive", {}},
      {"an unread row scrolls away", {"one\r\n"}, 'y', "two\r\nthree\r\nfour\r\nfive", {"two"}},
      {"unread text erased by a clear", {"one"}, 'y', "\r\nnews\x1b[2Jtitle", {"news"}},
      {"unread text erased to the end of the line", {"q? "}, 'y', "\r\nshown\r\x1b[K", {"shown"}},
      {"read text erased is no loss", {"More? "}, 'y', "\r\x1b[Knext", {}},
      {"the echo of the key may go", {"a\r\nb\r\nkey? "}, 'Q', "Q\r\n\r\nnew\r\nrows", {}},
      {"text overwritten before it was read", {"> "}, 'y', "first\b\b\b\b\bFIRST", {"> first"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalScreen screen(3, 80);
    for (const std::string& feed : c.before_key) screen.Feed(feed);
    screen.CallerReads();
    screen.CallerTyped(static_cast<std::uint8_t>(c.key));
    screen.Feed(c.after_key);
    EXPECT_EQ(screen.Unread(), c.unread);
  }
}

}  // namespace
}  // namespace kwazzle::door_test
