// Several nodes and the phrase loader on one board, as real processes: kzadd beside a live
// attempt, a door killed during its attempt or at the menu, and many doors racing kzadd on the
// same puzzles.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/name_field.h"
#include "common/phrase_record.h"
#include "common/set80.h"
#include "door/testing/door_test_support.h"
#include "testing/run_process.h"

namespace kwazzle::door_test {
namespace {

constexpr std::string_view kGuessPrompt = "seconds to guess a letter: ";
constexpr std::string_view kLockedLine = "Kwazzle # 1 locked by another user.";

const Caller kJohn{.name = "JOHN NODE ONE", .node_mark = '1'};
const Caller kBob{.name = "BOB NODE TWO", .node_mark = '2'};

testing::ProcessResult RunKzadd(const Board& board) {
  testing::ProcessRun run;
  run.program = testing::BinPath("kzadd");
  run.cwd = board.dir().path();
  return testing::RunProcess(run);
}

// Gives the board's kzadd phrases to refill with.
void AddList(const Board& board) {
  board.Write("KWAZZLE.CNF", ConfigBytes(DoorConfig{.PhraseCount = 2}));
  board.Write("WORDS.TXT", "SPARE ONE\r\nSPARE TWO\r\n");
}

// Node 1's caller in the middle of an attempt at puzzle 1, waiting for his key.
void StartAttempt(DoorProcess& door) {
  door.Type("\r1\r");
  ASSERT_TRUE(door.WaitFor(kGuessPrompt));
}

void KillDoor(DoorProcess& door) {
  ASSERT_EQ(kill(door.pid(), SIGKILL), 0);
  EXPECT_EQ(door.Finish().exit_code, -1);
}

std::int16_t ScoreOf(const Board& board, std::string_view name) {
  for (const UserRecord& player : PlayersIn(board.Read("USERS.DAT"))) {
    if (player.UserName == PadName(name)) return player.Score;
  }
  ADD_FAILURE() << "no player " << name;
  return 0;
}

TEST(NodesTest, KzaddLeavesAPuzzleInPlayAlone) {
  Board board;
  AddList(board);
  DoorProcess john(board, board.NodeArgs("node1", kJohn));
  StartAttempt(john);
  const std::string in_play = board.Read("WORDS.DAT").substr(0, kPhraseRecordSize);
  EXPECT_EQ(PuzzleIn(board.Read("WORDS.DAT"), 1).PlayLock, '1');

  const testing::ProcessResult loaded = RunKzadd(board);
  EXPECT_EQ(loaded.exit_code, 0) << loaded.out << loaded.err;
  EXPECT_EQ(board.Read("WORDS.DAT").substr(0, kPhraseRecordSize), in_play);

  // So a second node is still refused it.
  DoorProcess bob(board, board.NodeArgs("node2", kBob));
  bob.Type("\r1\r");
  EXPECT_TRUE(bob.WaitFor(kLockedLine));
  bob.Type("q\r");
  EXPECT_EQ(bob.Finish().exit_code, 0);

  john.Type("lz");
  ASSERT_TRUE(john.WaitFor("Incorrect letter."));
  john.Type("q\r");
  EXPECT_EQ(john.Finish().exit_code, 0);
  const PhraseRecord played = PuzzleIn(board.Read("WORDS.DAT"), 1);
  EXPECT_EQ(played.PlayLock, ' ');
  EXPECT_EQ(played.AttemptCount, 1);
  EXPECT_TRUE(Set80Has(played.RevealedSet, 3));  // the L john found
  EXPECT_EQ(ScoreOf(board, kJohn.name), 3);
}

TEST(NodesTest, ALockLeftByAKilledDoorBarsNobody) {
  for (const bool loader_first : {false, true}) {
    SCOPED_TRACE(loader_first ? "kzadd runs first" : "another node comes first");
    Board board;
    AddList(board);
    {
      DoorProcess john(board, board.NodeArgs("node1", kJohn));
      StartAttempt(john);
      KillDoor(john);  // as a board does in socket mode when the caller drops
    }
    EXPECT_EQ(PuzzleIn(board.Read("WORDS.DAT"), 1).PlayLock, '1');
    if (loader_first) {
      EXPECT_EQ(RunKzadd(board).exit_code, 0);
      EXPECT_EQ(PuzzleIn(board.Read("WORDS.DAT"), 1).PlayLock, ' ');
    }
    DoorProcess bob(board, board.NodeArgs("node2", kBob));
    bob.Type("\r1\r");
    ASSERT_TRUE(bob.WaitFor(kGuessPrompt));
    EXPECT_EQ(PuzzleIn(board.Read("WORDS.DAT"), 1).PlayLock, '2');
    bob.Type("oz");
    ASSERT_TRUE(bob.WaitFor("Incorrect letter."));
    bob.Type("q\r");
    const testing::ProcessResult end = bob.Finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out.find(kLockedLine), std::string::npos);
    EXPECT_EQ(PuzzleIn(board.Read("WORDS.DAT"), 1).PlayLock, ' ');
    EXPECT_EQ(ScoreOf(board, kBob.name), 2);
  }
}

TEST(NodesTest, ADoorKilledAtTheMenuHasSavedItsAttempt) {
  Board board;
  DoorProcess john(board, board.NodeArgs("node1", kJohn));
  StartAttempt(john);
  john.Type("lz");
  ASSERT_TRUE(john.WaitFor("Incorrect letter."));
  // Back at the menu: the status chart shows the puzzle tried.
  john.Type("c\r");
  ASSERT_TRUE(john.WaitFor("Already tried today."));
  KillDoor(john);
  EXPECT_EQ(ScoreOf(board, kJohn.name), 3);
  const UserRecord saved = PlayersIn(board.Read("USERS.DAT")).at(0);
  EXPECT_TRUE(Set80Has(saved.TriedToday, 1));
  EXPECT_EQ(LastDateText(saved), Today());
}

// Every point a caller is credited with is a position revealed in WORDS.DAT, so the scores add
// up to the revealed positions and the solves: a puzzle two nodes played at once, or letters
// written over by kzadd, would credit more points than WORDS.DAT shows.
TEST(NodesTest, DoorsRacingKzaddCreditEveryLetterOnce) {
  const std::vector<std::string> phrases = {
      "ABCDEFGHIJKLM NOPQRSTUVWXYZ", "THE QUICK BROWN FOX JUMPS OVER", "LAZY DOGS SLEEP",
      "PACK MY BOX WITH FIVE DOZEN JUGS", "SPHINX OF BLACK QUARTZ", "JUDGE MY VOW"};
  Board board;
  const DoorConfig config{.PhraseCount = 6, .SolvePoints = 5};
  board.Write("KWAZZLE.CNF", ConfigBytes(config));
  board.Write("WORDS.DAT", WordsBytes(phrases));
  board.Write("WORDS.TXT", "");  // nothing to refill with: kzadd only clears stale locks

  std::mt19937 random(14);
  const std::string letters = "ETAOINSHRDLUCMFWYPVBGKQJXZ";
  constexpr int kCallers = 10;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  std::vector<std::string> names;
  for (int i = 0; i < kCallers; ++i) {
    names.push_back("RACER " + std::to_string(i));
    Caller caller{.name = names.back(), .node_mark = static_cast<char>('A' + i)};
    doors.push_back(std::make_unique<DoorProcess>(
        board, board.NodeArgs("node" + std::to_string(i), caller)));
  }
  // Each caller takes the next puzzle free for him again and again, guessing letters in an
  // order of his own.
  std::vector<std::string> keys(kCallers, "\r");
  for (std::string& typed : keys) {
    for (int round = 0; round < 6; ++round) {
      std::string order = letters;
      std::shuffle(order.begin(), order.end(), random);
      typed += "\r" + order.substr(0, 4);
    }
  }
  // kzadd runs over and over meanwhile, until the callers are done.
  const std::string done = board.File("done");
  pid_t loader = fork();
  ASSERT_GE(loader, 0);
  if (loader == 0) {
    for (int i = 0; i < 500 && access(done.c_str(), F_OK) != 0; ++i) {
      testing::ProcessRun run;
      run.program = testing::BinPath("kzadd");
      run.cwd = board.dir().path();
      testing::RunProcess(run);
    }
    _exit(0);
  }
  // One key to each node in turn, with a pause after each turn round the nodes, so that
  // attempts last long enough for kzadd and the other nodes to run into them. (The pause only
  // spreads the keys out; nothing waits on it.)
  for (std::size_t k = 0; k < keys[0].size(); ++k) {
    for (int i = 0; i < kCallers; ++i) doors[i]->Type(keys[i].substr(k, 1));
    usleep(2000);
  }
  for (auto& door : doors) {
    door->HangUp();  // once the keys are used up the caller is gone
    EXPECT_EQ(door->Finish(std::chrono::seconds(60)).exit_code, 0);
  }
  board.Write("done", "");
  int status = 0;
  waitpid(loader, &status, 0);

  const std::string words = board.Read("WORDS.DAT");
  int credited_by_file = 0;
  for (int number = 1; number <= 6; ++number) {
    const PhraseRecord puzzle = PuzzleIn(words, number);
    EXPECT_EQ(puzzle.PlayLock, ' ') << number;
    const std::string_view text = PhraseText(puzzle);
    for (std::size_t p = 1; p <= text.size(); ++p) {
      if (text[p - 1] != ' ' && Set80Has(puzzle.RevealedSet, static_cast<int>(p))) {
        ++credited_by_file;
      }
    }
    if (puzzle.Solved == 1) credited_by_file += config.SolvePoints;
  }
  int credited_to_callers = 0;
  for (const UserRecord& player : PlayersIn(board.Read("USERS.DAT"))) {
    credited_to_callers += player.Score;
  }
  EXPECT_GT(credited_to_callers, 0);
  EXPECT_EQ(credited_to_callers, credited_by_file);
}

}  // namespace
}  // namespace kwazzle::door_test
