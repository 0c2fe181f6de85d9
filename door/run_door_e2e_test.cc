// The real door as a board runs it: start-up screens, the user file left behind, the
// local-mode refusal, the missing phrase file, hang-ups, fatal errors and two nodes at once.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "common/file_lock.h"
#include "common/set80.h"
#include "door/door_state.h"
#include "door/testing/door_test_support.h"
#include "door/kit/kit.h"

namespace kwazzle::door_test {
namespace {

constexpr std::string_view kStartAndQuit = "xQ\r";
constexpr std::string_view kVersionAtClose = "     Kwazzle version 1.21 (07/02/90)";
constexpr std::string_view kFatalLine = "Fatal Error!  Returning to system...";

UserRecord WithTried(UserRecord record, std::initializer_list<int> puzzles) {
  for (int n : puzzles) Set80Put(record.TriedToday, n, true);
  return record;
}

const UserRecord kMary = Player("MARY JONES", "010190", 12, 1);
const UserRecord kJohnBefore = WithTried(Player("JOHN SMITH", "010190", 7, 2), {1, 40, 80});
// The same record after a visit today: date set, yesterday's tries cleared.
const UserRecord kJohnAfter = Player("JOHN SMITH", Today(), 7, 2);
const UserRecord kJohnNew = Player("JOHN SMITH", Today());

TEST(DoorStart, UserFileStates) {
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    bool color;
    Arrival arrival;
    std::string after;
  };
  const std::string part_record(20, 'Z');
  const Case cases[] = {
      {"missing", false, "", true, Arrival::kFirstPlayer, UsersBytes({kJohnNew})},
      {"empty", true, "", false, Arrival::kNewPlayer, UsersBytes({kJohnNew})},
      {"holding the caller", true, UsersBytes({kMary, kJohnBefore}), true, Arrival::kKnown,
       UsersBytes({kMary, kJohnAfter})},
      {"holding the name in other case", true, UsersBytes({Player("John Smith", "010190", 3)}),
       false, Arrival::kNewPlayer, UsersBytes({Player("John Smith", "010190", 3), kJohnNew})},
      {"the name twice: the first is used", true,
       UsersBytes({kJohnBefore, Player("JOHN SMITH", "010190", 9)}), true, Arrival::kKnown,
       UsersBytes({kJohnAfter, Player("JOHN SMITH", "010190", 9)})},
      {"a trailing part-record is written over", true, UsersBytes({kMary}) + part_record, true,
       Arrival::kNewPlayer, UsersBytes({kMary, kJohnNew})},
      {"a trailing part-record after the caller stays", true,
       UsersBytes({kJohnBefore}) + part_record, true, Arrival::kKnown,
       UsersBytes({kJohnAfter}) + part_record},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board(Caller{.color = c.color});
    if (c.exists) board.Write("USERS.DAT", c.before);
    const testing::ProcessResult run = board.RunDoor(std::string(kStartAndQuit));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.out.starts_with(StartScreen(c.color, c.arrival))) << run.out;
    EXPECT_TRUE(run.out.ends_with("\r\n" + CloseScreen(c.color))) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(board.Read("USERS.DAT"), c.after);
  }
}

TEST(DoorStart, NewDayRuleBothWays) {
  struct Case {
    std::string last_date;
    bool tries_kept;
  };
  const Case cases[] = {
      {Today(), true},    // back on the same day
      {"000000", false},  // never been through a visit
      {"010100", false},  // an earlier day
      {"123199", false},  // a later day (the clock was set back)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_date);
    Board board;
    const UserRecord before = WithTried(Player("JOHN SMITH", c.last_date, 4, 1), {2, 41});
    board.Write("USERS.DAT", UsersBytes({before}));
    const testing::ProcessResult run = board.RunDoor(std::string(kStartAndQuit));
    EXPECT_EQ(run.exit_code, 0);
    UserRecord expected = Player("JOHN SMITH", Today(), 4, 1);
    if (c.tries_kept) expected = before;
    EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({expected}));
  }
}

TEST(DoorStart, LocalModeIsRefusedAndTouchesNoFile) {
  // The kit reads no configuration in local test mode, so a missing one changes nothing.
  for (bool with_config : {true, false}) {
    SCOPED_TRACE(with_config ? "with KWAZZLE.CNF" : "without KWAZZLE.CNF");
    Board board(Caller{}, /*with_words=*/true);
    if (!with_config) std::filesystem::remove(board.File("KWAZZLE.CNF"));
    const std::string words = board.Read("WORDS.DAT");
    const testing::ProcessResult run = board.RunDoor("x", false, {"LOCAL"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out,
              Screen({TitleScreen(true), kRed, "Cannot run Kwazzle from LOCAL parameter.", kCrLf,
                      kCrLf, "Kwazzle door kit ", kKitVersion, ": closing Kwazzle.", kCrLf}));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(board.dir().path())) {
      names.insert(entry.path().filename().string());
    }
    std::set<std::string> expected{"PCBOARD.SYS", "WORDS.DAT"};
    if (with_config) expected.insert("KWAZZLE.CNF");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(board.Read("WORDS.DAT"), words);
  }
}

TEST(DoorStart, ANameStartingWithOneBlankIsNotRefused) {
  Board board(Caller{.name = " JOHN"});
  const testing::ProcessResult run = board.RunDoor(std::string(kStartAndQuit));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.starts_with(StartScreen(true, Arrival::kFirstPlayer)));
  EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({Player(" JOHN", Today())}));
}

TEST(DoorStart, MissingWordsFileStopsAfterCreatingTheUserFile) {
  for (bool color : {true, false}) {
    SCOPED_TRACE(color ? "colour" : "plain");
    Board board(Caller{.color = color}, /*with_words=*/false);
    const testing::ProcessResult run = board.RunDoor("x");
    EXPECT_EQ(run.exit_code, 0);
    const std::string_view cyan = color ? kCyan : "";
    EXPECT_EQ(run.out,
              Screen({TitleScreen(color), cyan, std::string(32, ' '), "Kwazzle version ",
                      kDoorVersion, kCrLf, kCrLf, color ? kGreen : "",
                      "You are the first Kwazzle player.", kCrLf, color ? kWhite : "",
                      "Making a new user database..", kCrLf, color ? kWhite : "",
                      "Words data file is missing!  Notify Sysop.", kCrLf, kCrLf, cyan,
                      kVersionAtClose, kCrLf, kCrLf, "Kwazzle door kit ", kKitVersion,
                      ": closing Kwazzle.", kCrLf, "Returning to system.  Please wait...",
                      kCrLf}));
    // Created with the fresh record, then nothing saved: the date is still "000000".
    EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({FreshUserRecord("JOHN SMITH")}));
    EXPECT_NE(board.Read("KWAZZLE.LOG").find("      Words data file is missing!  Notify Sysop."),
              std::string::npos);
    EXPECT_FALSE(board.Has("WORDS.DAT"));
  }
}

TEST(DoorStart, HangUpAtTheStartKeyStillSavesTheRecord) {
  Board board;
  board.Write("USERS.DAT", UsersBytes({kMary, kJohnBefore}));
  const testing::ProcessResult run = board.RunDoor("", /*hang_up_at_end=*/true);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.starts_with(StartScreen(true, Arrival::kKnown))) << run.out;
  EXPECT_NE(run.out.find(Screen({kCyan, kVersionAtClose, kCrLf})), std::string::npos);
  EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({kMary, kJohnAfter}));
  EXPECT_NE(board.Read("KWAZZLE.LOG").find("Abnormally"), std::string::npos);
}

TEST(DoorStart, FailedFileOperationsEndWithExit99NamingTheFile) {
  struct Case {
    const char* what;
    std::string config;         // KWAZZLE.CNF
    bool users_is_folder;
    bool words_is_folder;
    std::string named;          // the message in the error log and shown to the caller
  };
  const Case cases[] = {
      {"a malformed setting", "I\r\n8O\r\n", false, false,
       "Runtime error: 106 at read KWAZZLE.CNF (invalid numeric format: line 2 holds \"8O\", "
       "which is not a number)"},
      {"USERS.DAT cannot be opened", ConfigBytes(), true, false,
       "Runtime error: 5 at open USERS.DAT (access denied: Is a directory)"},
      {"WORDS.DAT cannot be opened", ConfigBytes(), false, true,
       "Runtime error: 5 at open WORDS.DAT (access denied: Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    board.Write("KWAZZLE.CNF", c.config);
    if (c.users_is_folder) {
      std::filesystem::create_directory(board.File("USERS.DAT"));
    } else {
      board.Write("USERS.DAT", UsersBytes({kMary}));
    }
    if (c.words_is_folder) {
      std::filesystem::remove(board.File("WORDS.DAT"));
      std::filesystem::create_directory(board.File("WORDS.DAT"));
    }
    const testing::ProcessResult run = board.RunDoor("x");
    EXPECT_EQ(run.exit_code, 99);
    EXPECT_NE(board.Read("$door.err").find("\r\n" + c.named + "\r\n"), std::string::npos)
        << board.Read("$door.err");
    EXPECT_NE(run.out.find(c.named + "\r\n"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with(Screen({kFatalLine, kCrLf}))) << run.out;
    if (!c.users_is_folder) {
      EXPECT_EQ(board.Read("USERS.DAT"), UsersBytes({kMary}));
    }
  }
}

// Both doors waiting at the start key go on and quit; both must end normally.
std::pair<testing::ProcessResult, testing::ProcessResult> StartAndQuitBoth(DoorProcess& first,
                                                                           DoorProcess& second) {
  first.Type(kStartAndQuit);
  second.Type(kStartAndQuit);
  testing::ProcessResult first_end = first.Finish();
  testing::ProcessResult second_end = second.Finish();
  EXPECT_EQ(first_end.exit_code, 0);
  EXPECT_EQ(second_end.exit_code, 0);
  return {first_end, second_end};
}

// Both doors wait at the start key, then both quit; each caller has a record of his own.
void ExpectTwoPlayers(const Board& board, const std::vector<UserRecord>& before,
                      const std::string& first_out, const std::string& second_out) {
  std::vector<UserRecord> players = PlayersIn(board.Read("USERS.DAT"));
  ASSERT_EQ(players.size(), before.size() + 2);
  EXPECT_EQ(board.Read("USERS.DAT").size(), players.size() * kUserRecordSize);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(EncodeUserRecord(players[i]), EncodeUserRecord(before[i]));
  }
  std::set<std::string> names;
  for (std::size_t i = before.size(); i < players.size(); ++i) {
    names.insert(std::string(NameText(players[i].UserName)));
    EXPECT_EQ(LastDateText(players[i]), Today());
  }
  EXPECT_EQ(names, (std::set<std::string>{std::string(NameText(PadName("ANN NODE ONE"))),
                                         std::string(NameText(PadName("BOB NODE TWO")))}));
  EXPECT_TRUE(first_out.ends_with(CloseScreen(true))) << first_out;
  EXPECT_TRUE(second_out.ends_with(CloseScreen(true))) << second_out;
}

TEST(DoorStart, TwoNodesRegisteringAtOnceGetTwoRecords) {
  Board board;
  board.Write("USERS.DAT", UsersBytes({kMary}));
  const std::string users = board.File("USERS.DAT");
  // Hold the user file as a node in the middle of its own search would, so both doors reach
  // the search and wait there; then let both go at the same moment.
  const int held = open(users.c_str(), O_RDWR | O_CLOEXEC);  // the doors must not inherit it
  ASSERT_GE(held, 0);
  ASSERT_TRUE(LockWholeFile(held, users).ok());
  DoorProcess ann(board, board.NodeArgs("node1", Caller{.name = "ANN NODE ONE", .node_mark = '1'}));
  DoorProcess bob(board, board.NodeArgs("node2", Caller{.name = "BOB NODE TWO", .node_mark = '2'}));
  ASSERT_TRUE(WaitForLockWaiters(users, 2));
  close(held);
  ASSERT_TRUE(ann.WaitFor(kHitAnyKey));
  ASSERT_TRUE(bob.WaitFor(kHitAnyKey));
  EXPECT_EQ(PlayersIn(board.Read("USERS.DAT")).size(), 3u);
  const auto [ann_end, bob_end] = StartAndQuitBoth(ann, bob);
  ExpectTwoPlayers(board, {kMary}, ann_end.out, bob_end.out);
  for (const std::string* out : {&ann_end.out, &bob_end.out}) {
    EXPECT_TRUE(out->starts_with(StartScreen(true, Arrival::kNewPlayer))) << *out;
  }
}

TEST(DoorStart, TwoNodesCreatingTheUserFileAtOnceGetTwoRecords) {
  // Nothing can hold a file that does not exist yet, so the race is run a few times.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Board board;
    std::vector<std::string> ann_args =
        board.NodeArgs("node1", Caller{.name = "ANN NODE ONE", .node_mark = '1'});
    std::vector<std::string> bob_args =
        board.NodeArgs("node2", Caller{.name = "BOB NODE TWO", .node_mark = '2'});
    DoorProcess ann(board, ann_args);
    DoorProcess bob(board, bob_args);
    ASSERT_TRUE(ann.WaitFor(kHitAnyKey));
    ASSERT_TRUE(bob.WaitFor(kHitAnyKey));
    const auto [ann_end, bob_end] = StartAndQuitBoth(ann, bob);
    ExpectTwoPlayers(board, {}, ann_end.out, bob_end.out);
    // Exactly one of them made the file.
    const auto first = [](const std::string& out) {
      return out.starts_with(StartScreen(true, Arrival::kFirstPlayer));
    };
    const auto added = [](const std::string& out) {
      return out.starts_with(StartScreen(true, Arrival::kNewPlayer));
    };
    EXPECT_TRUE((first(ann_end.out) && added(bob_end.out)) ||
                (added(ann_end.out) && first(bob_end.out)))
        << ann_end.out << "\n----\n" << bob_end.out;
  }
}

}  // namespace
}  // namespace kwazzle::door_test
