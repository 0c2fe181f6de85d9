// The views' pieces: the title boxes, the column paddings and the two counts.
#include "door/view_pieces.h"

#include <gtest/gtest.h>

#include <string>

#include "common/set80.h"

namespace kwazzle {
namespace {

std::string Bars(int count) { return std::string(static_cast<std::size_t>(count), '\xC4'); }

TEST(TitleBoxLinesTest, DrawsTheThreeTitlesInCodePage437) {
  struct Case {
    std::string_view title;
    int bars;
  } cases[] = {
      {.title = "Kwazzle Status chart", .bars = 22},
      {.title = "Kwazzle Scoreboard", .bars = 20},
      {.title = "Kwazzle Answers", .bars = 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::array<std::string, 3> lines = TitleBoxLines(c.title);
    EXPECT_EQ(lines[0], "\xDA" + Bars(c.bars) + "\xBF");
    EXPECT_EQ(lines[1], "\xB3 " + std::string(c.title) + " \xB3");
    EXPECT_EQ(lines[2], "\xC0" + Bars(c.bars) + "\xD9");
  }
}

TEST(ColumnsTest, PadToTheirWidths) {
  struct Case {
    std::string got;
    std::string_view want;
  } cases[] = {
      {.got = PuzzleNumberColumn(7), .want = "Kwazzle #7    "},
      {.got = PuzzleNumberColumn(10), .want = "Kwazzle #10   "},
      {.got = PuzzleNumberColumn(100), .want = "Kwazzle #100  "},
      {.got = PuzzleNumberColumn(99999), .want = "Kwazzle #99999"},
      {.got = PuzzleNumberColumn(123456), .want = "Kwazzle #123456"},
      {.got = LetterCountColumn(0), .want = "0 letters    "},
      {.got = LetterCountColumn(12), .want = "12 letters   "},
      {.got = LetterCountColumn(23), .want = "23 letters   "},
      {.got = LetterCountColumn(80), .want = "80 letters   "},
      {.got = GuessedColumn(5), .want = "(5 guessed)     "},
      {.got = GuessedColumn(0), .want = "(0 guessed)     "},
      {.got = GuessedColumn(42), .want = "(42 guessed)    "},
      {.got = GuessedColumn(1234567), .want = "(1234567 guessed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(CountsTest, LettersLeaveOutBlanksAndGuessesCountShownNonBlanks) {
  // Ten places, two of them blanks; the apostrophe and the "!" count as letters.
  PhraseRecord record = FillPhrase("IT'S A GO!");
  EXPECT_EQ(LetterCount(record), 8);
  EXPECT_EQ(GuessedCount(record), 0);
  for (int p : {1, 5, 6, 10}) Set80Put(record.RevealedSet, p, true);  // I, blank, A, !
  EXPECT_EQ(GuessedCount(record), 3);
  // Members beyond the phrase's length are not positions of it.
  Set80Put(record.RevealedSet, 11, true);
  Set80Put(record.RevealedSet, 80, true);
  EXPECT_EQ(GuessedCount(record), 3);

  PhraseRecord empty = FillPhrase("");
  Set80Put(empty.RevealedSet, 1, true);
  EXPECT_EQ(LetterCount(empty), 0);
  EXPECT_EQ(GuessedCount(empty), 0);
}

TEST(CountsTest, ALengthByteAbove80CountsOnlyThe80Places) {
  PhraseRecord record = FillPhrase(std::string(80, 'X'));
  record.PhraseLengthByte = 200;
  for (int p = 1; p <= 80; ++p) Set80Put(record.RevealedSet, p, true);
  EXPECT_EQ(LetterCount(record), 80);
  EXPECT_EQ(GuessedCount(record), 80);
}

}  // namespace
}  // namespace kwazzle
