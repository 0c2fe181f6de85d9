// The game in the real door: build/bin/kwazzle run as a process with typed-ahead keys, the
// exact bytes of whole attempts, and the records left in WORDS.DAT and USERS.DAT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/name_field.h"
#include "common/phrase_record.h"
#include "common/set80.h"
#include "door/testing/door_test_support.h"
#include "testing/temp_dir.h"

namespace kwazzle::door_test {
namespace {

using namespace std::string_literals;

std::string Color(bool color, std::string_view code) { return color ? std::string(code) : ""; }

std::string MenuPass(bool color, int discs) {
  auto in = [color](std::string_view code) { return Color(color, code); };
  return "\r\n" + in(kWhite) + "Kwazzle Commands:\r\n" + in(kNormal) + " [C]  Check Status\r\n" +
         " [A]  Answers to solved Kwazzle\r\n [S]  Show Scoreboard\r\n" +
         " [N]  play Next available phrase " + in(kYellow) + "[Default]" + in(kNormal) + "\r\n" +
         " [H]  Help (instructions)\r\n [X]  Toggle expert mode (rid this menu)\r\n" +
         " [Q]  Quit to BBS\r\n\r\nYou have " + std::to_string(discs) +
         (discs == 1 ? " disc." : " discs.") + "\r\n\r\n" + in(kYellow) + "(" + in(kCyan) +
         "60 minutes left" + in(kYellow) + ") Enter " + in(kCyan) + "Kwazzle" + in(kYellow) +
         " Number or Command? " + in(kNormal);
}

std::string Header(bool color, int number) {
  if (!color)
    return "--------------\r\nKwazzle # " + std::to_string(number) + "\r\n--------------\r\n\r\n";
  const std::string bar(16, '\xF0');
  return std::string(kCyan) + bar + "\r\n Kwazzle # " + std::to_string(number) + "\r\n" + bar +
         "\r\n\r\n";
}

// One turn from the phrase on: the phrase line, the prompt, the echo of `key`.
std::string Turn(bool color, std::string_view phrase_line, char key, int seconds = 10) {
  return Color(color, kNormal) + std::string(phrase_line) + "\r\n\r\n" + Color(color, kWhite) +
         std::to_string(seconds) + Color(color, kYellow) +
         " seconds to guess a letter: " + Color(color, kNormal) + Color(color, kWhite) + key +
         "    \r\n";
}

std::string RightGuess(bool color, int points) {
  return Color(color, kGreen) + "You guessed right!\r\nAdding " + std::to_string(points) +
         " points to your score..\r\n\r\n";
}

Set80 Tried(std::vector<int> numbers) {
  Set80 set{};
  for (int n : numbers) Set80Put(set, n, true);
  return set;
}

TEST(PlayEndToEndTest, AWholeAttemptWithAndWithoutColour) {
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "plain");
    Caller caller;
    caller.color = color;
    Board board(caller);  // HELLO WORLD and AN APPLE A DAY, no USERS.DAT yet
    const testing::ProcessResult run = board.RunDoor("x1\rlozq\r");
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const std::string attempt =
        "\x1b[2J" + Header(color, 1) + Color(color, kMagenta) +
        "Attempt # 1 - You're the first\r\n\r\n" + Turn(color, "_ _ _ _ _   _ _ _ _ _ ", 'l') +
        RightGuess(color, 3) + Header(color, 1) + "\r\n" +
        Turn(color, "_ _ L L _   _ _ _ L _ ", 'o') + RightGuess(color, 2) + Header(color, 1) +
        "\r\n" + Turn(color, "_ _ L L O   _ O _ L _ ", 'z') + Color(color, kRed) +
        "Incorrect letter.\r\n\r\n";
    EXPECT_EQ(run.out, StartScreen(color, Arrival::kFirstPlayer) + MenuPass(color, 0) + "1\r\n" +
                           attempt + MenuPass(color, 0) + "q\r\n\r\n" + CloseScreen(color));

    PhraseRecord played = Puzzle("HELLO WORLD", {3, 4, 5, 6, 8, 10});
    played.AttemptCount = 1;
    played.LastAttemptBy = PadName("JOHN SMITH");
    EXPECT_EQ(board.Read("WORDS.DAT"),
              WordsBytes(std::vector<PhraseRecord>{played, FillPhrase("AN APPLE A DAY")}));
    UserRecord saved = Player("JOHN SMITH", Today(), 5);
    saved.TriedToday = Tried({1});
    EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({saved}));
  }
}

TEST(PlayEndToEndTest, ASolveWinsPointsAndADiscAndIsStored) {
  Board board;
  PhraseRecord almost = Puzzle("AN APPLE A DAY", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  almost.AttemptCount = 3;
  almost.LastAttemptBy = PadName("MARY O'BRIEN");
  board.Write("WORDS.DAT",
              WordsBytes(std::vector<PhraseRecord>{FillPhrase("HELLO WORLD"), almost}));
  UserRecord caller = Player("JOHN SMITH", "010190", 10, 1);
  caller.TriedToday = Tried({2});  // from an earlier day: the new day clears it
  board.Write("USERS.DAT", UsersBytes({caller}));

  const testing::ProcessResult run = board.RunDoor("x2\ryq\r");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string out = AfterStartKey(run.out);
  EXPECT_NE(out.find(Screen({kMagenta, "Attempt # 4 - Last attempt by ", kMagenta,
                             "Mary O'brien" + std::string(13, ' ') + "\r\n"})),
            std::string::npos);
  EXPECT_NE(out.find(Screen({kGreen, "You guessed right!\r\n\r\n", kWhite,
                             "A N   A P P L E   A   D A Y \r\n\r\n\r\n", kCyan,
                             "5 for solving the phrase", kCyan,
                             ", and a bonus disc!\r\nAdding 6 points to your score..\r\n\r\n"})),
            std::string::npos);
  EXPECT_NE(out.find("You have 2 discs."), std::string::npos);

  PhraseRecord solved = Puzzle("AN APPLE A DAY", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
  solved.AttemptCount = 4;
  solved.LastAttemptBy = PadName("JOHN SMITH");
  solved.Solved = 1;
  solved.SolvedBy = PadName("JOHN SMITH");
  EXPECT_EQ(EncodePhraseRecord(PuzzleIn(board.Read("WORDS.DAT"), 2)), EncodePhraseRecord(solved));
  UserRecord saved = Player("JOHN SMITH", Today(), 16, 2);
  saved.TriedToday = Tried({2});
  EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({saved}));
}

TEST(PlayEndToEndTest, TimeIsUpAfterOneSecondWithGuessSecondsZero) {
  Board board;
  DoorConfig config;
  config.GuessSeconds = 0;
  board.Write("KWAZZLE.CNF", ConfigBytes(config));
  DoorProcess door(board, board.DoorArgs());
  door.Type("x1\r");
  ASSERT_TRUE(door.WaitFor("Time's up!"));
  door.Type("q\r");
  const testing::ProcessResult run = door.Finish();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(Screen({kWhite, "0", kYellow, " seconds to guess a letter: ", kNormal,
                                 kWhite, "\xFF    \r\n", kRed, "Time's up!\r\n\r\n"})),
            std::string::npos);
  const PhraseRecord after = PuzzleIn(board.Read("WORDS.DAT"), 1);
  EXPECT_EQ(after.PlayLock, kPlayLockFree);
  EXPECT_EQ(after.AttemptCount, 1);
}

// A board whose caller was in the door earlier today (puzzle 2 tried, one disc left).
struct SecondVisitBoard {
  explicit SecondVisitBoard(std::int16_t guess_seconds) : board(PlainCaller()) {
    DoorConfig config;
    config.GuessSeconds = guess_seconds;
    board.Write("KWAZZLE.CNF", ConfigBytes(config));
    UserRecord before = Player("JOHN SMITH", Today(), 0, 1);
    before.TriedToday = Tried({2});
    board.Write("USERS.DAT", UsersBytes({before}));
  }
  static Caller PlainCaller() {
    Caller caller;
    caller.color = false;
    return caller;
  }
  // Both puzzles unlocked, `attempts` begun in all, and the caller's record saved as given.
  void ExpectLeft(int attempts, std::int16_t score, std::vector<int> tried) const {
    const PhraseRecord one = PuzzleIn(board.Read("WORDS.DAT"), 1);
    const PhraseRecord two = PuzzleIn(board.Read("WORDS.DAT"), 2);
    EXPECT_EQ(one.PlayLock, kPlayLockFree);
    EXPECT_EQ(two.PlayLock, kPlayLockFree);
    EXPECT_EQ(one.AttemptCount + two.AttemptCount, attempts);
    UserRecord saved = Player("JOHN SMITH", Today(), score, 1);
    saved.TriedToday = Tried(tried);
    EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({saved}));
  }
  Board board;
};

// Keys at the guess that uncover nothing end the attempt as a time-out or a wrong guess; the
// record is unlocked and the menu goes on.
TEST(PlayEndToEndTest, AnyKeyEndsTheAttemptCleanly) {
  struct Case {
    const char* name;
    std::string keys;
    std::string shown;  // expected in the output after the start key
    std::int16_t score;
  } cases[] = {
      {"byte 0", "x1\rl\0q\r"s, "\0    \r\nTime's up!"s, 3},
      {"byte 255", "x1\rl\xFFq\r", "\xFF    \r\nTime's up!", 3},
      {"byte 227 typed", "x1\r\xE3q\r", "\xE3    \r\nIncorrect letter.", 0},
      {"Escape", "x1\r\x1bq\r", "\x1b    \r\nIncorrect letter.", 0},
      {"Delete", "x1\r\x7Fq\r", "\x7F    \r\nIncorrect letter.", 0},
      {"Enter", "x1\r\rq\r", "\r    \r\nIncorrect letter.", 0},
      {"a blank", "x1\r q\r", "     \r\nIncorrect letter.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondVisitBoard visit(0);
    const testing::ProcessResult run = visit.board.RunDoor(c.keys);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(AfterStartKey(run.out).find(c.shown), std::string::npos);
    EXPECT_TRUE(run.out.ends_with("Command? q\r\n\r\n" + CloseScreen(false)));
    visit.ExpectLeft(1, c.score, {1, 2});
  }
}

// The caller hanging up at each prompt: whatever was under way ends, the record is unlocked,
// and the caller's record is saved when the door closes.
TEST(PlayEndToEndTest, AHangUpAtAnyPromptLosesNothing) {
  struct Case {
    const char* name;
    std::string keys;
    std::string wait_for;  // the hang-up comes once this is shown
    int attempts;
    std::int16_t score;
    std::vector<int> tried;
  } cases[] = {
      {"at the start key", "", "Hit any key to start...", 0, 0, {2}},
      {"at the menu", "x", "Command? ", 0, 0, {2}},
      {"at the disc offer", "x2\r", "Use a bonus disc? (Enter=YES) ", 0, 0, {2}},
      {"at the first guess", "x1\r", "seconds to guess a letter: ", 1, 0, {1, 2}},
      {"after a right key", "x1\rh", "Adding 1 points to your score..\r\n", 1, 1, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondVisitBoard visit(10);
    DoorProcess door(visit.board, visit.board.DoorArgs());
    door.Type(c.keys);
    ASSERT_TRUE(door.WaitFor(c.wait_for));
    door.HangUp();
    const testing::ProcessResult run = door.Finish();
    ASSERT_EQ(run.exit_code, 0) << run.err;
    visit.ExpectLeft(c.attempts, c.score, c.tried);
  }
}

TEST(PlayEndToEndTest, TheHiddenLogOffSavesTheCaller) {
  Board board;
  const testing::ProcessResult run = board.RunDoor("x1\rhzg\r");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string out = AfterStartKey(run.out);
  EXPECT_NE(out.find(Screen({"g\r\n\r\n", kCyan, "     Kwazzle version "})), std::string::npos);
  EXPECT_EQ(out.find("Returning to system."), std::string::npos);
  UserRecord saved = Player("JOHN SMITH", Today(), 1);
  saved.TriedToday = Tried({1});
  EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({saved}));
}

TEST(PlayEndToEndTest, TheShippedColourHelpFileShowsWithoutItsCodes) {
  Board board;
  board.Write("KWZHELP", testing::ReadBytes(testing::SourcePath("data/KWZHELP")));
  board.Write("KWZHELPG", testing::ReadBytes(testing::SourcePath("data/KWZHELPG")));
  const testing::ProcessResult run = board.RunDoor("x?\r\rq\r");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string out = AfterStartKey(run.out);
  EXPECT_NE(out.find("How to play Kwazzle"), std::string::npos);
  EXPECT_NE(out.find("\x1b["), std::string::npos);
  EXPECT_EQ(out.find("@X"), std::string::npos);
  EXPECT_EQ(out.find("(Enter) more"), std::string::npos);  // it fits on one screen
}

// Node 2 chooses puzzle 1 and stops at the bonus-disc offer; node 1 then chooses the same
// puzzle and starts playing it; node 2 says yes. Only node 1 plays, and node 2 gets its disc
// back.
TEST(PlayEndToEndTest, TwoNodesRacingForOnePuzzleOnlyOnePlays) {
  Board board;
  DoorConfig config;
  config.DailyLimit = 1;
  board.Write("KWAZZLE.CNF", ConfigBytes(config));
  board.Write("USERS.DAT",
              UsersBytes({Player("JOHN SMITH", Today()), Player("MARY JONES", Today(), 0, 1)}));
  Caller john;
  Caller mary;
  mary.name = "MARY JONES";
  mary.node_mark = '2';

  DoorProcess node2(board, board.NodeArgs("node2", mary));
  node2.Type("x2\rz");  // puzzle 2 counts against the daily limit of 1
  ASSERT_TRUE(node2.WaitFor("Incorrect letter."));
  node2.Type("1\r");
  ASSERT_TRUE(node2.WaitFor("Use a bonus disc? (Enter=YES) "));

  DoorProcess node1(board, board.NodeArgs("node1", john));
  node1.Type("x1\r");
  ASSERT_TRUE(node1.WaitFor("seconds to guess a letter: "));

  node2.Type("\r");
  ASSERT_TRUE(node2.WaitFor("Try another."));
  node2.Type("q\r");
  const testing::ProcessResult run2 = node2.Finish();
  node1.Type("hzq\r");
  const testing::ProcessResult run1 = node1.Finish();
  ASSERT_EQ(run1.exit_code, 0) << run1.err;
  ASSERT_EQ(run2.exit_code, 0) << run2.err;

  EXPECT_NE(run2.out.find(Screen({"Use a bonus disc? (Enter=YES) ", kNormal, kRed,
                                  "Kwazzle # 1 locked by another user.\r\nTry another.\r\n"})),
            std::string::npos);
  EXPECT_EQ(run2.out.find(" Kwazzle # 1\r\n"), std::string::npos);
  EXPECT_NE(run2.out.find("You have 1 disc.", run2.out.find("Try another.")), std::string::npos);

  PhraseRecord one = Puzzle("HELLO WORLD", {1, 6});
  one.AttemptCount = 1;
  one.LastAttemptBy = PadName("JOHN SMITH");
  EXPECT_EQ(EncodePhraseRecord(PuzzleIn(board.Read("WORDS.DAT"), 1)), EncodePhraseRecord(one));
  UserRecord john_saved = Player("JOHN SMITH", Today(), 1);
  john_saved.TriedToday = Tried({1});
  UserRecord mary_saved = Player("MARY JONES", Today(), 0, 1);
  mary_saved.TriedToday = Tried({2});
  EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({john_saved, mary_saved}));
}

}  // namespace
}  // namespace kwazzle::door_test
