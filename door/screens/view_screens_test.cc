// The screens of the three views, each at its first More prompt and after the prompt was
// erased and the listing went on: the status chart, the scoreboard and the answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/set80.h"
#include "door/testing/screen_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using ViewScreens = ScreenTest;

const std::vector<std::string> kPhrases = {
    "A PENNY SAVED IS A PENNY EARNED",
    "ALL THAT GLITTERS IS NOT GOLD",
    "BETTER LATE THAN NEVER",
    "CURIOSITY KILLED THE CAT",
    "DON'T PUT ALL YOUR EGGS IN ONE BASKET",
    "EASY COME, EASY GO",
    "FORTUNE FAVOURS THE BOLD",
    "GREAT MINDS THINK ALIKE",
    "HASTE MAKES WASTE",
    "IF IT AIN'T BROKE, DON'T FIX IT",
    "KNOWLEDGE IS POWER",
    "LOOK BEFORE YOU LEAP",
    "MANY HANDS MAKE LIGHT WORK",
    "NO NEWS IS GOOD NEWS",
    "OUT OF SIGHT, OUT OF MIND",
    "PRACTICE MAKES PERFECT",
    "ROME WASN'T BUILT IN A DAY",
    "THE EARLY BIRD CATCHES THE WORM, BUT THE SECOND MOUSE GETS THE CHEESE IN THE END",
    "TWO HEADS ARE BETTER THAN ONE",
    "WHERE THERE'S A WILL, THERE'S A WAY",
};

const std::vector<std::string> kSolvers = {"MARY JONES", "BOB O'HARA", "SUE ELLEN SMITH",
                                           "JOHN SMITH", "KIM LEE"};

// The caller as a player who was here today and tried `tried`.
UserRecord CallerToday(std::int16_t score, std::vector<int> tried = {}) {
  UserRecord caller = Player("JOHN SMITH", Today(), score, 1);
  for (int n : tried) Set80Put(caller.TriedToday, n, true);
  return caller;
}

TEST_P(ViewScreens, StatusChart) {
  std::vector<PhraseRecord> puzzles;
  for (std::size_t i = 0; i < kPhrases.size(); ++i) {
    const std::string& text = kPhrases[i];
    if (i % 4 == 1) {
      puzzles.push_back(SolvedPuzzle(text, kSolvers[i / 4]));
    } else {
      std::vector<int> shown;
      for (std::size_t p = 0; p < text.size(); p += 3 + i % 5)
        shown.push_back(static_cast<int>(p) + 1);
      puzzles.push_back(Puzzle(text, shown));
    }
  }
  board_.Write("WORDS.DAT", WordsBytes(puzzles));
  board_.Write("USERS.DAT", UsersBytes({CallerToday(12, {3, 7, 8, 19})}));
  line.Type(" c\r");
  line.PictureAt("status_more", "More? (Y/N/NS) ");
  line.Type("\r");
  line.PictureAt("status_after_more", "Press (Enter) to continue:");
  line.Type("\rq\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"status_more", "status_after_more"});
  ExpectEverythingSeen();
}

TEST_P(ViewScreens, Scoreboard) {
  const std::vector<std::string> names = {
      "MARY JONES",     "BOB O'HARA",       "SUE ELLEN SMITH", "KIM LEE",
      "PETER VAN DYKE", "ANNA-LENA BERG",   "TOM JENKINS",     "RITA MORENO",
      "OLE OLSEN",      "JEAN-PAUL DUBOIS", "LINDA CHU",       "MAX POWER",
      "WALTER WHITE",   "ZOE QUINN",        "ED NORTON",       "AL BUNDY"};
  std::vector<UserRecord> players;
  for (std::size_t i = 0; i < names.size(); ++i) {
    players.push_back(Player(names[i], static_cast<std::int16_t>((i * 37) % 120 - 3)));
  }
  players.insert(players.begin() + 5, CallerToday(64));
  board_.Write("USERS.DAT", UsersBytes(players));
  line.Type(" s\r");
  line.PictureAt("scoreboard_more", "More? (Y/N/NS) ");
  line.Type("\r");
  line.PictureAt("scoreboard_after_more", "Press (Enter) to continue:");
  line.Type("\rq\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"scoreboard_more", "scoreboard_after_more"});
  ExpectEverythingSeen();
}

// Sixteen solved puzzles: the first page holds six answers, each later full page eight.
TEST_P(ViewScreens, Answers) {
  std::vector<PhraseRecord> puzzles;
  for (std::size_t i = 0; i < 16; ++i) {
    puzzles.push_back(SolvedPuzzle(kPhrases[i + 2], kSolvers[i % kSolvers.size()]));
  }
  // An unsolved puzzle is left out of the list; an 80-character answer has no empty line
  // after it.
  puzzles.insert(puzzles.begin() + 3, Puzzle(kPhrases[0]));
  std::swap(puzzles[1], puzzles[16]);
  board_.Write("WORDS.DAT", WordsBytes(puzzles));
  board_.Write("USERS.DAT", UsersBytes({CallerToday(12)}));
  line.Type(" a\r");
  line.PictureAt("answers_more", "More? (Y/N/NS) ");
  line.Type("\r");
  line.PictureAt("answers_after_more", "More? (Y/N/NS) ");
  line.Type("n\rq\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"answers_more", "answers_after_more"});
  EXPECT_EQ(line.Missed(), std::vector<std::string>{});
  EXPECT_EQ(line.screen(25).Unread(), std::vector<std::string>{});
  // A later full page holds eight answers of three lines each (MoreCheck pauses only once
  // more than 22 lines were sent): with its prompt that fills 25 rows, so an 80x24 screen
  // loses the page's first line.
  EXPECT_EQ(line.screen(24).Unread(),
            std::vector<std::string>{"Kwazzle #8    15 letters   Solved by Bob O'hara"});
}

KWAZZLE_SCREEN_TEST_SUITE(ViewScreens);

}  // namespace
}  // namespace kwazzle::door_test
