// The status chart: its exact screen with and without colour, its pages, and the records a
// damaged or long WORDS.DAT holds.
#include <gtest/gtest.h>

#include <string>

#include "door/views.h"
#include "door/testing/views_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using StatusChartTest = ViewTest;

TEST_F(StatusChartTest, ShowsEveryPuzzleExactly) {
  struct Case {
    bool color;
  } cases[] = {{.color = true}, {.color = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color ? "colour" : "plain");
    // Unsolved and tried today (position 6 is a blank), solved, empty and not tried.
    WritePuzzles({Puzzle("HELLO WORLD", {1, 2, 6, 7}), SolvedPuzzle("GOOD LUCK", "MARY O'BRIEN"),
                  Puzzle("")});
    Set80Put(Door.CallerRecord.TriedToday, 1, true);
    Kit.ColorCapable = c.color;
    Kit.LinesSincePause = 2;
    line.ClearSent();
    line.Type("\r");
    ShowStatusChart();
    const ColorText code{c.color};
    const std::string want =
        TitleBoxScreen("Kwazzle Status chart", c.color) +
        Line({code(kYellow), "Kwazzle #1    ", code(kCyan), "10 letters   ", code(kNormal),
              "(3 guessed)     ", code(kRed), " Already tried today."}) +
        Line({code(kYellow), "Kwazzle #2    ", code(kCyan), "8 letters    ", "Solved! by ",
              code(kMagenta), "Mary O'brien             "}) +
        Line({code(kYellow), "Kwazzle #3    ", code(kCyan), "0 letters    ", code(kNormal),
              "(0 guessed)     ", code(kGreen), " Haven't played today."});
    EXPECT_EQ(line.sent(), want + PressEnterText());
  }
}

TEST_F(StatusChartTest, FirstPauseAfterLine17ThenEvery22) {
  std::vector<PhraseRecord> puzzles(70, Puzzle("ABC"));
  WritePuzzles(puzzles);
  TypeAnswers({"", "y", "", ""});
  ShowStatusChart();
  EXPECT_EQ(EntriesBeforeEachPause(line.sent(), "Kwazzle #"), (std::vector<int>{17, 39, 61}));
  // The listing reached its end and closed with PressEnter.
  EXPECT_NE(line.sent().find("Kwazzle #70 "), std::string::npos);
  EXPECT_TRUE(line.sent().ends_with(PressEnterText()));
}

TEST_F(StatusChartTest, NStopsAtOnceAndNonStopListsTheRest) {
  std::vector<PhraseRecord> puzzles(70, Puzzle("ABC"));
  WritePuzzles(puzzles);
  line.Type("n\r");
  ShowStatusChart();
  EXPECT_TRUE(line.sent().ends_with(MoreText("n")));
  EXPECT_EQ(line.sent().find("Kwazzle #18 "), std::string::npos);

  line.ClearSent();
  Door.StopListing = false;  // as the menu clears them before the next command
  Kit.LinesSincePause = 2;
  TypeAnswers({"ns", ""});
  ShowStatusChart();
  EXPECT_EQ(EntriesBeforeEachPause(line.sent(), "Kwazzle #"), (std::vector<int>{17}));
  EXPECT_NE(line.sent().find("Kwazzle #70 "), std::string::npos);
  EXPECT_TRUE(line.sent().ends_with(PressEnterText()));
}

TEST_F(StatusChartTest, ListsRecordsBeyondThe80thAsNotTriedToday) {
  // The caller tried everything TriedToday can hold; puzzles 81 on have no place in it.
  std::vector<PhraseRecord> puzzles(85, Puzzle("AB"));
  WritePuzzles(puzzles);
  for (int n = 1; n <= 80; ++n) Set80Put(Door.CallerRecord.TriedToday, n, true);
  const Set80 tried_before = Door.CallerRecord.TriedToday;
  Door.NonStop = true;
  line.Type("\r");
  ShowStatusChart();
  const std::string& sent = line.sent();
  EXPECT_NE(sent.find("Kwazzle #80   2 letters    (0 guessed)      Already tried today."),
            std::string::npos);
  for (int n : {81, 85}) {
    SCOPED_TRACE(n);
    EXPECT_NE(sent.find("Kwazzle #" + std::to_string(n) +
                        "   2 letters    (0 guessed)      Haven't played today."),
              std::string::npos);
  }
  EXPECT_EQ(Door.CallerRecord.TriedToday, tried_before);
}

TEST_F(StatusChartTest, ListsDamagedRecordsSoundly) {
  // A length byte of 200 reads as the 80 places; Solved 2 is not 1 and so not solved.
  PhraseRecord long_one = Puzzle(std::string(80, 'Q'), {1, 2, 80});
  long_one.PhraseLengthByte = 200;
  PhraseRecord odd_solved = Puzzle("XY");
  odd_solved.Solved = 2;
  WritePuzzles({long_one, odd_solved});
  Kit.ColorCapable = false;
  line.Type("\r");
  ShowStatusChart();
  EXPECT_NE(line.sent().find("Kwazzle #1    80 letters   (3 guessed)      Haven't played today.\r\n"
                             "Kwazzle #2    2 letters    (0 guessed)      Haven't played today.\r\n"
                             "\r\nPress"),
            std::string::npos)
      << line.sent();
}

TEST_F(StatusChartTest, APartRecordAtTheEndIsAFatalReadError) {
  WritePuzzles({Puzzle("AB")});
  testing::WriteBytes(dir_.File("WORDS.DAT"),
                      testing::ReadBytes(dir_.File("WORDS.DAT")) + std::string(100, 'Z'));
  Kit.ColorCapable = false;
  int exit_code = -1;
  try {
    ShowStatusChart();
  } catch (const KitEnd& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 99);
  // The whole record before it was listed; the error names the file.
  EXPECT_NE(line.sent().find("Kwazzle #1    2 letters"), std::string::npos);
  EXPECT_NE(testing::ReadBytes(dir_.File("$door.err")).find("WORDS.DAT"), std::string::npos);
}

}  // namespace
}  // namespace kwazzle::door_test
