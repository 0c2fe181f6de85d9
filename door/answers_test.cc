// The answers view: its exact screen with and without colour, the empty line after short
// phrases only, its pages, and a WORDS.DAT with nothing solved.
#include <gtest/gtest.h>

#include <string>

#include "door/views.h"
#include "door/testing/views_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using AnswersTest = ViewTest;

TEST_F(AnswersTest, ShowsTheSolvedPuzzlesExactly) {
  const std::string full(80, 'W');  // a phrase of the full 80 characters: no empty line after
  struct Case {
    bool color;
  } cases[] = {{.color = true}, {.color = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color ? "colour" : "plain");
    WritePuzzles({SolvedPuzzle("GOOD LUCK", "MARY O'BRIEN"), Puzzle("HIDDEN"),
                  SolvedPuzzle(full, "JOHN SMITH"), SolvedPuzzle("A, B & C!", "bob")});
    Kit.ColorCapable = c.color;
    Kit.LinesSincePause = 2;
    line.ClearSent();
    line.Type("\r");
    ShowAnswers();
    const ColorText code{c.color};
    const std::string want = TitleBoxScreen("Kwazzle Answers", c.color) +
                             Line({code(kYellow), "Kwazzle #1    ", code(kCyan), "8 letters    ",
                                   "Solved by ", code(kMagenta), "Mary O'brien             "}) +
                             Line({code(kWhite), "GOOD LUCK"}) + Line({}) +
                             Line({code(kYellow), "Kwazzle #3    ", code(kCyan), "80 letters   ",
                                   "Solved by ", code(kMagenta), "John Smith               "}) +
                             Line({code(kWhite), full}) +
                             Line({code(kYellow), "Kwazzle #4    ", code(kCyan), "6 letters    ",
                                   "Solved by ", code(kMagenta), "bob                      "}) +
                             Line({code(kWhite), "A, B & C!"}) + Line({});
    EXPECT_EQ(line.sent(), want + PressEnterText());
  }
}

TEST_F(AnswersTest, NothingSolvedEndsWithoutPressEnter) {
  struct Case {
    bool color;
    std::string_view message;
  } cases[] = {
      {.color = true, .message = "\x1b[1;31mNo Kwazzle solved (yet!)\r\n"},
      {.color = false, .message = "No Kwazzle solved (yet!)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color ? "colour" : "plain");
    WritePuzzles({Puzzle("ONE", {1}), Puzzle("TWO")});
    Kit.ColorCapable = c.color;
    Kit.LinesSincePause = 2;
    line.ClearSent();
    ShowAnswers();
    EXPECT_EQ(line.sent(), TitleBoxScreen("Kwazzle Answers", c.color) + std::string(c.message));
  }
}

TEST_F(AnswersTest, PagesAfterFullPagesAndStopsOnN) {
  // Six lines in, each answer adds three: 24 after the 6th, then 1 + 3 x 8 = 25 after the 14th.
  // The unsolved records between them add nothing and never pause.
  std::vector<PhraseRecord> puzzles;
  for (int i = 0; i < 20; ++i) {
    puzzles.push_back(SolvedPuzzle("ANSWER", "SOLVER"));
    puzzles.push_back(Puzzle("OPEN"));
  }
  WritePuzzles(puzzles);
  TypeAnswers({"", "n"});
  ShowAnswers();
  EXPECT_EQ(EntriesBeforeEachPause(line.sent(), "Solved by"), (std::vector<int>{6, 14}));
  EXPECT_TRUE(line.sent().ends_with(MoreText("n")));
}

TEST_F(AnswersTest, ALengthByteAbove80ShowsThe80PlacesWithoutAnEmptyLine) {
  PhraseRecord damaged = SolvedPuzzle(std::string(80, 'K'), "X");
  damaged.PhraseLengthByte = 255;
  WritePuzzles({damaged, SolvedPuzzle("NEXT", "Y")});
  Kit.ColorCapable = false;
  line.Type("\r");
  ShowAnswers();
  EXPECT_NE(line.sent().find(std::string(80, 'K') + "\r\nKwazzle #2 "), std::string::npos)
      << line.sent();
}

}  // namespace
}  // namespace kwazzle::door_test
