#include "door/puzzle_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/set80.h"
#include "door/testing/game_test_fixture.h"

namespace kwazzle::door_test {
namespace {

const std::string r(kRed), g(kGreen), y(kYellow), m(kMagenta), w(kWhite), n(kNormal);

// An unsolved puzzle whose Solved byte is neither 0 nor 1, as a damaged or foreign file may
// hold it.
PhraseRecord OddlySolved(std::string_view text) {
  PhraseRecord puzzle = Puzzle(text);
  puzzle.Solved = 2;
  return puzzle;
}

class CanPlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Kit.ColorCapable = true;
    Door.Settings.PhraseCount = 3;
  }
};

TEST_F(CanPlayTest, RefusesInOrderAndExplains) {
  PhraseRecord solved_and_locked = SolvedPuzzle("HELLO, WORLD", "MARY JONES");
  solved_and_locked.PlayLock = '2';
  const std::string solved_text = y + "Kwazzle # 1 solved by " + m + "Mary Jones" +
                                  std::string(15, ' ') + "\r\n" + n + std::string(32, '_') +
                                  "\r\n\r\nAnswer:\r\n" + w + "HELLO, WORLD\r\n";
  const std::string locked_text = r + "Kwazzle # 1 locked by another user.\r\nTry another.\r\n";
  const std::string tried_text = r + "Already played this phrase.\r\n";
  const std::string offer_one =
      g + "But you do have 1 bonus disc.\r\nUse a bonus disc? (Enter=YES) " + n;
  const std::string offer_two =
      g + "But you do have 2 bonus discs.\r\nUse a bonus disc? (Enter=YES) " + n;
  struct Case {
    const char* name;
    std::int16_t number;
    PhraseRecord puzzle;
    bool tried;
    std::uint8_t discs;
    std::string answer;
    bool playable;
    bool quietly_playable;
    bool disc_spent;
    std::string shown;
    bool door_gone = false;  // the node that locked the puzzle was killed during its attempt
  } cases[] = {
      {"0 is no puzzle number", 0, Puzzle("A"), false, 0, "", false, false, false,
       m + "Invalid number.\r\n"},
      {"nor is a negative number", -1, Puzzle("A"), false, 0, "", false, false, false,
       m + "Invalid number.\r\n"},
      {"nor one above PhraseCount", 4, Puzzle("A"), false, 0, "", false, false, false,
       m + "Invalid number.\r\n"},
      {"a number beyond the end of the file", 3, Puzzle("A"), false, 0, "", false, false, false,
       r + "Invalid Kwazzle number.\r\n"},
      {"solved comes before locked and tried", 1, solved_and_locked, true, 2, "", false, false,
       false, solved_text},
      {"locked comes before tried", 1, LockedPuzzle("HELLO, WORLD"), true, 2, "", false, false,
       false, locked_text},
      {"a lock byte of 0 is a lock", 1, LockedPuzzle("HELLO, WORLD", 0), false, 0, "", false, false,
       false, locked_text},
      {"a lock whose door is gone bars nobody", 1, LockedPuzzle("HELLO, WORLD"), false, 0, "",
       true, true, false, "", true},
      {"nor does it hide that the caller tried it", 1, LockedPuzzle("HELLO, WORLD"), true, 0, "",
       false, false, false, tried_text, true},
      {"tried today without discs: no question", 1, Puzzle("HELLO, WORLD"), true, 0, "", false,
       false, false, tried_text},
      {"tried today, one disc, Enter spends it", 1, Puzzle("HELLO, WORLD"), true, 1, "\r", true,
       false, true, tried_text + offer_one},
      {"two discs, y spends one", 1, Puzzle("HELLO, WORLD"), true, 2, "y\r", true, false, true,
       tried_text + offer_two + "y"},
      {"Y spends one", 1, Puzzle("HELLO, WORLD"), true, 2, "Y\r", true, false, true,
       tried_text + offer_two + "Y"},
      {"n keeps it", 1, Puzzle("HELLO, WORLD"), true, 2, "n\r", false, false, false,
       tried_text + offer_two + "n"},
      {"any other answer keeps it", 1, Puzzle("HELLO, WORLD"), true, 2, "1\r", false, false, false,
       tried_text + offer_two + "1"},
      {"an open puzzle not tried today", 1, Puzzle("HELLO, WORLD"), false, 2, "", true, true, false,
       ""},
      // Only Solved = 1 is solved; the quiet scan still wants Solved = 0.
      {"a Solved byte of 2 is no solve", 1, OddlySolved("HELLO, WORLD"), false, 0, "", true, false,
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePuzzles({c.puzzle, Puzzle("SECOND")});
    if (c.door_gone) DropOtherNodes();
    Door.CallerRecord.TriedToday = {};
    Set80Put(Door.CallerRecord.TriedToday, c.number, c.tried);
    Door.CallerRecord.BonusDiscs = c.discs;
    Door.VisitDiscTally = 0;
    EXPECT_EQ(CanPlay(c.number, false), c.quietly_playable);
    EXPECT_EQ(line.sent(), "");

    Door.DiscUsedForPuzzle = false;
    line.Type(c.answer);
    EXPECT_EQ(CanPlay(c.number, true), c.playable);
    EXPECT_EQ(line.sent(), c.shown);
    EXPECT_EQ(Door.DiscUsedForPuzzle, c.disc_spent);
    EXPECT_EQ(Door.CallerRecord.BonusDiscs, c.discs - (c.disc_spent ? 1 : 0));
    EXPECT_EQ(Door.VisitDiscTally, c.disc_spent ? -1 : 0);
    EXPECT_EQ(Set80Has(Door.CallerRecord.TriedToday, c.number), c.tried && !c.disc_spent);
    if (c.number >= 1 && c.number <= 2) {
      EXPECT_EQ(EncodePhraseRecord(Door.Phrase), EncodePhraseRecord(c.puzzle));
    }
    line.ClearSent();
  }
}

TEST_F(CanPlayTest, NoPuzzleAbove80IsPlayed) {
  // TriedToday has no place for puzzle 81, so a configuration asking for more stops at 80.
  Door.Settings.PhraseCount = 100;
  std::vector<PhraseRecord> puzzles(81, Puzzle("HELLO"));
  WritePuzzles(puzzles);
  EXPECT_TRUE(CanPlay(80, false));
  EXPECT_FALSE(CanPlay(81, false));
  EXPECT_FALSE(CanPlay(81, true));
  EXPECT_EQ(line.sent(), m + "Invalid number.\r\n");
}

TEST_F(CanPlayTest, AHangUpAtTheDiscOfferKeepsTheDisc) {
  WritePuzzles({Puzzle("HELLO, WORLD")});
  Set80Put(Door.CallerRecord.TriedToday, 1, true);
  Door.CallerRecord.BonusDiscs = 1;
  line.HangUp();
  EXPECT_FALSE(CanPlay(1, true));
  EXPECT_EQ(Door.CallerRecord.BonusDiscs, 1);
  EXPECT_TRUE(Set80Has(Door.CallerRecord.TriedToday, 1));
}

// Four open puzzles; each attempt ends at its first key (a Z, which none of them holds).
class TryPuzzleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Door.Settings.PhraseCount = 4;
    Door.Settings.GuessSeconds = 0;
    WritePuzzles({Puzzle("ONE"), Puzzle("TWO"), Puzzle("SIX"), Puzzle("TEN")});
  }
  bool Played(int number) { return PuzzleOnDisk(number).AttemptCount > 0; }
  // A row of a table starts from fresh puzzles and a fresh visit with this daily limit.
  void NewVisit(std::int16_t daily_limit) {
    WritePuzzles({Puzzle("ONE"), Puzzle("TWO"), Puzzle("SIX"), Puzzle("TEN")});
    DoorReset();
    Door.Settings.PhraseCount = 4;
    Door.Settings.GuessSeconds = 0;
    Door.Settings.DailyLimit = daily_limit;
    Door.CallerRecord = FreshUserRecord(Kit.CallerName);
  }
};

TEST_F(TryPuzzleTest, TheDailyLimitCountsEveryPuzzleOfTheVisit) {
  struct Case {
    const char* name;
    std::int16_t limit;
    std::uint8_t discs;
    std::string keys;  // every key the caller types, in order
    std::vector<bool> played;
    int refusals;
    std::uint8_t discs_left;
  } cases[] = {
      {"no discs: the third and fourth are refused", 2, 0, "zz", {true, true, false, false}, 2, 0},
      {"one disc buys the third only", 2, 1, "zz\rz", {true, true, true, false}, 2, 0},
      {"declined, counted; a disc for the 4th", 2, 2, "zzn\ry\rz", {true, true, false, true}, 2, 1},
      {"limit 0: no limit", 0, 0, "zzzz", {true, true, true, true}, 0, 0},
      {"a negative limit: no limit", -3, 0, "zzzz", {true, true, true, true}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewVisit(c.limit);
    Door.CallerRecord.BonusDiscs = c.discs;
    line.ClearSent();
    line.Type(c.keys);
    for (std::int16_t number = 1; number <= 4; ++number) TryPuzzle(number);

    EXPECT_EQ(Door.PuzzlesStarted, 4);
    for (int number = 1; number <= 4; ++number) {
      EXPECT_EQ(Played(number), c.played[static_cast<std::size_t>(number - 1)]) << number;
      EXPECT_EQ(Set80Has(Door.CallerRecord.TriedToday, number),
                c.played[static_cast<std::size_t>(number - 1)])
          << number;
    }
    int refusals = 0;
    const std::string sorry = "Sorry, exceeding Kwazzle daily limit.\r\n";
    for (std::size_t at = line.sent().find(sorry); at != std::string::npos;
         at = line.sent().find(sorry, at + 1)) {
      ++refusals;
    }
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_EQ(Door.CallerRecord.BonusDiscs, c.discs_left);
  }
}

TEST_F(TryPuzzleTest, ADiscForAnAlreadyPlayedPuzzleIsNotCounted) {
  Door.Settings.DailyLimit = 1;
  Door.CallerRecord.BonusDiscs = 1;
  line.Type("z\rzz");
  TryPuzzle(1);
  TryPuzzle(1);  // already played: the disc is spent and it plays again
  EXPECT_EQ(PuzzleOnDisk(1).AttemptCount, 2);
  EXPECT_EQ(Door.PuzzlesStarted, 1);
  EXPECT_TRUE(Set80Has(Door.CallerRecord.TriedToday, 1));
  EXPECT_EQ(Door.CallerRecord.BonusDiscs, 0);
  EXPECT_EQ(Door.VisitDiscTally, -1);
  TryPuzzle(2);  // the second puzzle of the visit is over the limit
  EXPECT_FALSE(Played(2));
  EXPECT_EQ(Door.PuzzlesStarted, 2);
}

TEST_F(TryPuzzleTest, APuzzleLostAtTheLastMomentCostsNothing) {
  struct Case {
    const char* name;
    std::int16_t limit;
    bool tried_before;
  } cases[] = {
      {"a disc spent at the daily limit", 1, false},
      {"a disc spent on an already played puzzle", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewVisit(c.limit);
    Door.CallerRecord.BonusDiscs = 3;
    Door.VisitDiscTally = 1;
    Door.PuzzlesStarted = 1;
    Set80Put(Door.CallerRecord.TriedToday, 2, c.tried_before);
    Set80Put(Door.CallerRecord.TriedToday, 4, true);
    const UserRecord caller_before = Door.CallerRecord;
    // Another node takes puzzle 2 while this caller answers the disc offer.
    line.before_read = [&] {
      if (line.sent().ends_with("Use a bonus disc? (Enter=YES) ")) {
        RewritePuzzle(2, LockedPuzzle("TWO", '5'));
      }
    };
    line.ClearSent();
    line.Type("\r");
    TryPuzzle(2);
    line.before_read = nullptr;

    EXPECT_TRUE(
        line.sent().ends_with("Use a bonus disc? (Enter=YES) "
                              "Kwazzle # 2 locked by another user.\r\nTry another.\r\n"));
    EXPECT_EQ(EncodeUserRecord(Door.CallerRecord), EncodeUserRecord(caller_before));
    EXPECT_EQ(Door.VisitDiscTally, 1);
    EXPECT_EQ(Door.PuzzlesStarted, 1);
    EXPECT_EQ(PuzzleOnDisk(2).PlayLock, '5');
    EXPECT_EQ(PuzzleOnDisk(2).AttemptCount, 0);
  }
}

TEST_F(TryPuzzleTest, APuzzleWithAnOddSolvedByteAndNoLockIsPlayed) {
  NewVisit(0);
  WritePuzzles({Puzzle("ONE"), OddlySolved("TWO")});
  line.ClearSent();
  line.Type("z");
  TryPuzzle(2);
  EXPECT_EQ(line.sent().find("locked by another user"), std::string::npos) << line.sent();
  EXPECT_EQ(PuzzleOnDisk(2).AttemptCount, 1);
  EXPECT_EQ(PuzzleOnDisk(2).PlayLock, ' ');
}

TEST_F(TryPuzzleTest, NextAvailableScansForwardOnly) {
  Door.Settings.PhraseCount = 6;
  PhraseRecord tried = Puzzle("TWO");
  WritePuzzles({Puzzle("ONE"), tried, SolvedPuzzle("SIX", "MARY JONES"), LockedPuzzle("TEN"),
                Puzzle("FIVE")});  // puzzle 6 is missing from the file
  Set80Put(Door.CallerRecord.TriedToday, 2, true);
  struct Case {
    const char* name;
    std::int16_t cursor;
    std::int16_t cursor_after;
    int attempted;  // the puzzle played, 0 for none
    std::int16_t phrase_count = 6;
  } cases[] = {
      {"from 0 the first puzzle", 0, 1, 1},
      {"past a tried, a solved and a locked puzzle", 1, 5, 5},
      {"never back to lower numbers", 5, 7, 0},
      {"a cursor below 0 starts at 1", -5, 1, 1},
      {"nothing after the top of the number range", 32767, 32767, 0, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Door.Settings.PhraseCount = c.phrase_count;
    Set80Put(Door.CallerRecord.TriedToday, 1, false);
    Set80Put(Door.CallerRecord.TriedToday, 5, false);
    Door.CurrentPuzzle = c.cursor;
    const std::int16_t attempts_before = c.attempted ? PuzzleOnDisk(c.attempted).AttemptCount : 0;
    line.ClearSent();
    line.Type("z");
    PlayNextAvailable();
    EXPECT_EQ(Door.CurrentPuzzle, c.cursor_after);
    if (c.attempted) {
      EXPECT_EQ(PuzzleOnDisk(c.attempted).AttemptCount, attempts_before + 1);
    } else {
      EXPECT_EQ(line.sent(), "No more words available today.\r\n");
    }
  }
}

}  // namespace
}  // namespace kwazzle::door_test
