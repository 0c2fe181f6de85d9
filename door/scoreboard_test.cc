// The scoreboard: its exact screen with and without colour, the caller's record written first,
// ties in ScoreSort order, its pages, and files with no, many or odd records.
#include <gtest/gtest.h>

#include <string>

#include "common/score_sort.h"
#include "door/view_pieces.h"
#include "door/views.h"
#include "door/testing/views_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using ScoreboardTest = ViewTest;

constexpr std::string_view kHeader = " NAME                      SCORE";

std::string TitleAndHeader(bool color) {
  return TitleBoxScreen("Kwazzle Scoreboard", color) + Line({kHeader}) + Line({});
}

TEST_F(ScoreboardTest, ShowsEveryPlayerRankedExactly) {
  struct Case {
    bool color;
  } cases[] = {{.color = true}, {.color = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color ? "colour" : "plain");
    WritePlayers({Player("JOHN SMITH", 12), Player("MARY O'BRIEN", 30), Player("bob", -3)}, 0);
    Kit.ColorCapable = c.color;
    Kit.LinesSincePause = 2;
    line.ClearSent();
    line.Type("\r");
    ShowScoreboard();
    const ColorText code{c.color};
    const std::string want =
        TitleAndHeader(c.color) +
        Line({" ", code(kMagenta), "Mary O'brien             ", code(kNormal), " 30"}) +
        Line({" ", code(kMagenta), "John Smith               ", code(kNormal), " 12"}) +
        Line({" ", code(kMagenta), "bob                      ", code(kNormal), " -3"}) + Line({});
    EXPECT_EQ(line.sent(), want + PressEnterText());
  }
}

TEST_F(ScoreboardTest, ShowsAndSavesTheCallersUnsavedScore) {
  WritePlayers({Player("ANN", 10), Player("JOHN SMITH", 0), Player("ZED", 20)}, 1);
  Door.CallerRecord.Score = 15;  // won in this visit, not yet written back
  line.Type("\r");
  ShowScoreboard();
  EXPECT_NE(line.sent().find(Line({" Zed                       20"}) +
                             Line({" John Smith                15"}) +
                             Line({" Ann                       10"})),
            std::string::npos)
      << line.sent();
  EXPECT_EQ(Read("USERS.DAT"),
            UsersBytes({Player("ANN", 10), Door.CallerRecord, Player("ZED", 20)}));
}

TEST_F(ScoreboardTest, ListsTiesAsScoreSortOrdersThem) {
  // File order A 5, B 5, C 7 ends C, B, A; the larger mix is checked against the shared sort.
  std::vector<UserRecord> players = {Player("A", 5), Player("B", 5),  Player("C", 7),
                                     Player("D", 5), Player("E", -1), Player("F", 7),
                                     Player("G", 0), Player("H", 5)};
  WritePlayers(players, 0);
  Door.NonStop = true;
  line.Type("\r");
  ShowScoreboard();
  std::vector<UserRecord> sorted = players;
  ScoreSort(sorted);
  std::string want;
  for (const UserRecord& p : sorted) {
    want += " " + std::string(NameText(p.UserName)) + " " + std::to_string(p.Score) + "\r\n";
  }
  EXPECT_NE(line.sent().find(want), std::string::npos) << line.sent();

  line.ClearSent();
  WritePlayers({Player("A", 5), Player("B", 5), Player("C", 7)}, 0);
  line.Type("\r");
  ShowScoreboard();
  EXPECT_NE(line.sent().find(Line({" C                         7"}) +
                             Line({" B                         5"}) +
                             Line({" A                         5"})),
            std::string::npos);
}

TEST_F(ScoreboardTest, FirstPauseAfterPlayer15ThenEvery22) {
  std::vector<UserRecord> players;
  for (int i = 0; i < 60; ++i) players.push_back(Player("P" + std::to_string(i), 100));
  WritePlayers(players, 0);
  TypeAnswers({"", "", "", ""});  // three pages, then the closing PressEnter
  ShowScoreboard();
  EXPECT_EQ(EntriesBeforeEachPause(line.sent(), " P"), (std::vector<int>{15, 37, 59}));
  EXPECT_TRUE(line.sent().ends_with(PressEnterText()));
}

TEST_F(ScoreboardTest, NStopsWithoutPressEnter) {
  std::vector<UserRecord> players;
  for (int i = 0; i < 30; ++i) players.push_back(Player("P" + std::to_string(i), 1));
  WritePlayers(players, 0);
  line.Type("N\r");
  ShowScoreboard();
  EXPECT_TRUE(line.sent().ends_with(MoreText("N")));
  EXPECT_EQ(EntriesBeforeEachPause(line.sent(), " P"), (std::vector<int>{15}));
}

TEST_F(ScoreboardTest, ListsMoreThan200PlayersAndWritesOnlyTheCaller) {
  std::vector<UserRecord> players;
  for (int i = 0; i < 3000; ++i) {
    players.push_back(Player("PLAYER " + std::to_string(i), static_cast<std::int16_t>(i % 97)));
  }
  WritePlayers(players, 2500);
  const std::string before = Read("USERS.DAT");
  TypeAnswers({"C", ""});
  ShowScoreboard();
  std::size_t listed = 0;
  for (std::size_t at = line.sent().find(" Player "); at != std::string::npos;
       at = line.sent().find(" Player ", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, 3000u);
  EXPECT_EQ(Read("USERS.DAT"), before);
  EXPECT_TRUE(line.sent().ends_with(PressEnterText()));
}

TEST_F(ScoreboardTest, AnEmptyFileGetsTheCallerWrittenBackAndListed) {
  // Somebody emptied USERS.DAT during the visit: the caller's record is written again first.
  testing::WriteBytes(dir_.File("USERS.DAT"), "");
  Door.CallerRecord.Score = 4;
  line.Type("\r");
  ShowScoreboard();
  EXPECT_NE(line.sent().find(Line({kHeader}) + Line({}) + Line({" John Smith                4"}) +
                             Line({})),
            std::string::npos)
      << line.sent();
  EXPECT_EQ(Read("USERS.DAT"), UsersBytes({Door.CallerRecord}));
}

TEST_F(ScoreboardTest, APartRecordAtTheEndIsNoPlayer) {
  // 2 whole records and 20 bytes of a third: the list holds the whole ones, and the caller's
  // write leaves the trailing bytes as they were.
  WritePlayers({Player("JOHN SMITH", 3), Player("ANN", 8)}, 0);
  const std::string tail(20, 'Q');
  testing::WriteBytes(dir_.File("USERS.DAT"), Read("USERS.DAT") + tail);
  Door.CallerRecord.Score = 9;
  Kit.ColorCapable = false;
  line.Type("\r");
  ShowScoreboard();
  EXPECT_NE(line.sent().find(Line({kHeader}) + Line({}) + Line({" John Smith                9"}) +
                             Line({" Ann                       8"}) + Line({})),
            std::string::npos)
      << line.sent();
  EXPECT_EQ(Read("USERS.DAT"), UsersBytes({Door.CallerRecord, Player("ANN", 8)}) + tail);
}

TEST_F(ScoreboardTest, NoPlayersGivesNoScoresYet) {
  line.Type("\r");
  ListScores({});
  EXPECT_EQ(line.sent(), Line({"No scores (yet)."}) + Line({}) + PressEnterText());
}

}  // namespace
}  // namespace kwazzle::door_test
