// RunDoor in-process on a MemoryLine: the visit's disc tally from the new-day rule, and the
// door state a visit ends with.
#include "door/run_door.h"

#include <gtest/gtest.h>

#include "door/testing/door_fixture.h"
#include "door/door_state.h"
#include "door/testing/door_test_support.h"
#include "door/kit/kit.h"
#include "door/kit/memory_line.h"

namespace kwazzle::door_test {
namespace {

class RunDoorTest : public DoorTest {
 protected:
  // The visits run in the board's folder, not in the fixture's empty one.
  void SetUp() override {
    DoorTest::SetUp();
    EnterFolder(board_.dir().path());
  }
  // One visit with `keys` typed; the exit code.
  int Visit(std::string_view keys) {
    KitReset();
    line = MemoryLine();
    line.Type(keys);
    Kit.line = &line;
    try {
      RunDoor(board_.DoorArgs());
    } catch (const KitEnd& end) {
      return end.exit_code;
    }
    return -1;
  }

  Board board_;
};

TEST_F(RunDoorTest, VisitDiscTallyFollowsTheNewDayRule) {
  struct Case {
    std::string last_date;
    std::int16_t max_discs;
    std::int16_t tally;
  };
  const Case cases[] = {
      {Today(), 5, 2}, {Today(), 1, 0}, {Today(), 9, 4}, {"010100", 5, 0}, {"000000", 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_date + " bound " + std::to_string(c.max_discs));
    DoorConfig config;
    config.MaxBonusDiscs = c.max_discs;
    board_.Write("KWAZZLE.CNF", ConfigBytes(config));
    board_.Write("USERS.DAT", UsersBytes({Player("JOHN SMITH", c.last_date)}));
    EXPECT_EQ(Visit("xQ\r"), 0);
    EXPECT_EQ(Door.VisitDiscTally, c.tally);
    EXPECT_EQ(Door.Settings.MaxBonusDiscs, c.max_discs);
    EXPECT_EQ(Door.UsersFd, -1);
    EXPECT_EQ(Door.WordsFd, -1);
  }
}

TEST_F(RunDoorTest, SettingsTheFileLeavesOutKeepTheirStartValues) {
  board_.Write("KWAZZLE.CNF", "I\r\n20\r\n");
  EXPECT_EQ(Visit("xQ\r"), 0);
  EXPECT_EQ(Door.Settings.PhraseCount, 20);
  EXPECT_EQ(Door.Settings.GuessSeconds, 10);
  EXPECT_EQ(Door.Settings.SolvePoints, 5);
  EXPECT_EQ(Door.Settings.MaxBonusDiscs, 5);
  EXPECT_EQ(Door.Settings.DailyLimit, 0);
  EXPECT_TRUE(line.sent().starts_with(StartScreen(true, Arrival::kFirstPlayer)));
}

}  // namespace
}  // namespace kwazzle::door_test
