// The views in the real door: C, S and A typed at the menu of build/bin/kwazzle, with the
// exact bytes of each view and the user file left behind.
#include <gtest/gtest.h>

#include <string>

#include "door/testing/door_test_support.h"
#include "door/testing/views_test_fixture.h"

namespace kwazzle::door_test {
namespace {

// The bytes from the view's screen clear up to the end of its closing prompt; empty when the
// output holds no such stretch after `from`.
std::string ViewFrom(const std::string& out, std::size_t from, std::string_view end_text) {
  const std::size_t start = out.find(kClear, from);
  if (start == std::string::npos) return "";
  const std::size_t end = out.find(end_text, start);
  if (end == std::string::npos) return "";
  return out.substr(start, end + end_text.size() - start);
}

TEST(ViewsEndToEndTest, ChartScoreboardAndAnswersInColour) {
  door_test::Board board;
  UserRecord caller = door_test::Player("JOHN SMITH", door_test::Today(), 12);
  Set80Put(caller.TriedToday, 1, true);  // a visit earlier today tried puzzle 1
  board.Write("USERS.DAT",
              door_test::UsersBytes({door_test::Player("MARY O'BRIEN", "010190", 30), caller}));
  board.Write("WORDS.DAT", door_test::WordsBytes({Puzzle("HELLO WORLD", {1, 2, 6, 7}),
                                                  SolvedPuzzle("GOOD LUCK", "MARY O'BRIEN")}));
  const testing::ProcessResult run = board.RunDoor(" C\r\rS\r\rA\r\rQ\r");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string out = door_test::AfterStartKey(run.out);
  const std::string enter =
      Screen({kYellow, "Press (Enter) to continue: ", kGreen, kNormal, kEraseLine, kNormal});

  const std::string chart = ViewFrom(out, 0, enter);
  EXPECT_EQ(chart, TitleBoxScreen("Kwazzle Status chart", true) +
                       Line({kYellow, "Kwazzle #1    ", kCyan, "10 letters   ", kNormal,
                             "(3 guessed)     ", kRed, " Already tried today."}) +
                       Line({kYellow, "Kwazzle #2    ", kCyan, "8 letters    ", "Solved! by ",
                             kMagenta, "Mary O'brien             "}) +
                       Line({}) + enter);

  const std::size_t after_chart = out.find(chart) + chart.size();
  const std::string scores = ViewFrom(out, after_chart, enter);
  EXPECT_EQ(scores, TitleBoxScreen("Kwazzle Scoreboard", true) +
                        Line({" NAME                      SCORE"}) + Line({}) +
                        Line({" ", kMagenta, "Mary O'brien             ", kNormal, " 30"}) +
                        Line({" ", kMagenta, "John Smith               ", kNormal, " 12"}) +
                        Line({}) + Line({}) + enter);

  const std::size_t after_scores = out.find(scores, after_chart) + scores.size();
  const std::string answers = ViewFrom(out, after_scores, enter);
  EXPECT_EQ(answers, TitleBoxScreen("Kwazzle Answers", true) +
                         Line({kYellow, "Kwazzle #2    ", kCyan, "8 letters    ", "Solved by ",
                               kMagenta, "Mary O'brien             "}) +
                         Line({kWhite, "GOOD LUCK"}) + Line({}) + Line({}) + enter);
  EXPECT_TRUE(run.out.ends_with(door_test::CloseScreen(true)));
}

TEST(ViewsEndToEndTest, PlainChartStoppedWithNAndAnswersWithNothingSolved) {
  door_test::Caller plain;
  plain.color = false;
  door_test::Board board(plain);
  board.Write("WORDS.DAT", door_test::WordsBytes(std::vector<PhraseRecord>(20, Puzzle("AB"))));
  // N at the chart's first More prompt; A needs no key at its end.
  const testing::ProcessResult run = board.RunDoor(" C\rN\rA\rQ\r");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string out = door_test::AfterStartKey(run.out);

  std::string chart_lines;
  for (int n = 1; n <= 17; ++n) {
    chart_lines += "Kwazzle #" + std::to_string(n) + std::string(n < 10 ? 4 : 3, ' ') +
                   "2 letters    (0 guessed)      " + "Haven't played today.\r\n";
  }
  // The menu's prompt follows the erased More line at once: no PressEnter.
  const std::string more =
      Line({"More? (Y/N/NS)  N\r", std::string(17, ' '), "\r"}) + "Kwazzle Commands:";
  const std::string chart = ViewFrom(out, 0, more);
  EXPECT_EQ(chart, TitleBoxScreen("Kwazzle Status chart", false) + chart_lines + more);

  const std::string nothing = TitleBoxScreen("Kwazzle Answers", false) +
                              Line({"No Kwazzle solved (yet!)"}) + Line({}) + "Kwazzle Commands:";
  EXPECT_EQ(ViewFrom(out, out.find(chart) + chart.size(), "Kwazzle Commands:"), nothing);
  EXPECT_TRUE(run.out.ends_with(door_test::CloseScreen(false)));
}

}  // namespace
}  // namespace kwazzle::door_test
