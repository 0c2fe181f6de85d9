#include "door/puzzle_play.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/set80.h"
#include "door/testing/game_test_fixture.h"
#include "door/puzzle_choice.h"

namespace kwazzle::door_test {
namespace {

using std::chrono::milliseconds;

// Each character followed by a blank, as a phrase line shows a fully uncovered text.
std::string Spaced(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    out += ' ';
  }
  return out;
}

std::string Repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::vector<int> AllPositions(std::string_view text) {
  std::vector<int> positions;
  for (int p = 1; p <= static_cast<int>(text.size()); ++p) positions.push_back(p);
  return positions;
}

using ShowPhraseTest = GameTest;

TEST_F(ShowPhraseTest, HidesLettersAndDigitsAndWrapsAtWords) {
  const std::string fox = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
  const std::string long_word = "AB " + std::string(39, 'C') + " D";
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> revealed;
    std::string shown;
  } cases[] = {
      {"the example: L and O uncovered, the blank shows as three blanks",
       "HELLO, WORLD",
       {3, 4, 5, 9, 11},
       "_ _ L L O ,   _ O _ L _ \r\n\r\n"},
      {"nothing uncovered; digits are hidden too",
       "A LA CARTE 42",
       {},
       "_   _ _   _ _ _ _ _   _ _ \r\n\r\n"},
      {"80 characters without a blank break after 38 and 76",
       std::string(80, 'K'),
       {},
       Repeat("_ ", 38) + "\r\n" + Repeat("_ ", 38) + "\r\n" + Repeat("_ ", 4) + "\r\n\r\n"},
      {"a word that would reach the 38th character moves to the next line", fox, AllPositions(fox),
       Spaced("THE QUICK BROWN FOX JUMPS OVER THE ") + "\r\n" + Spaced("LAZY DOG") + "\r\n\r\n"},
      {"a word longer than a line is broken again while its end stays out of reach", long_word,
       AllPositions(long_word),
       Spaced("AB ") + "\r\n" + Spaced("CC") + "\r\n" + Spaced("CC") + "\r\n" +
           Spaced(std::string(35, 'C') + " D") + "\r\n\r\n"},
      {"a phrase of length 0 is only the empty line", "", {}, "\r\n\r\n"},
      {"punctuation and bytes above 127 are never hidden",
       "IT'S \x9A!",
       {},
       "_ _ ' _   \x9A ! \r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.ClearSent();
    Door.Phrase = Puzzle(c.text, c.revealed);
    ShowPhrase();
    EXPECT_EQ(line.sent(), c.shown);
    for (int p = 1; p <= static_cast<int>(c.text.size()); ++p) {
      const char ch = c.text[static_cast<std::size_t>(p - 1)];
      const bool hidden_kind = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
      if (!hidden_kind) {
        EXPECT_TRUE(Set80Has(Door.Phrase.RevealedSet, p)) << "position " << p;
      }
    }
  }
}

TEST_F(ShowPhraseTest, NeverRevealsPastThePhraseOrTheSet) {
  // A damaged length byte above 80: the phrase is read as its 80 places, nothing beyond.
  Door.Phrase = Puzzle(std::string(80, '.'));
  Door.Phrase.PhraseLengthByte = 200;
  ShowPhrase();
  EXPECT_EQ(line.sent(), Spaced(std::string(38, '.')) + "\r\n" + Spaced(std::string(38, '.')) +
                             "\r\n" + Spaced("....") + "\r\n\r\n");
  for (std::uint8_t byte : Door.Phrase.RevealedSet) EXPECT_EQ(byte, 0xFF);
}

class EvaluateGuessTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Door.Settings.SolvePoints = 5;
    Door.Settings.MaxBonusDiscs = 5;
  }
};

TEST_F(EvaluateGuessTest, UncoversScoresAndSolves) {
  const std::string right = "You guessed right!\r\n";
  const std::string wrong = "Incorrect letter.\r\n\r\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> revealed = {};
    std::uint8_t key;
    std::int16_t tally = 0;
    bool color = false;
    int points = 0;
    int discs_won = 0;
    bool over = true;
    bool solved = false;
    std::string shown;
  } cases[] = {
      {.name = "every place of the letter counts, lower case finds upper",
       .text = "A LA CARTE",
       .revealed = {2, 5},
       .key = 'a',
       .points = 3,
       .over = false,
       .shown = right + "Adding 3 points to your score..\r\n\r\n"},
      {.name = "upper case finds lower",
       .text = "a la carte",
       .revealed = {2, 5},
       .key = 'L',
       .points = 1,
       .over = false,
       .shown = right + "Adding 1 points to your score..\r\n\r\n"},
      {.name = "a digit uncovers digits",
       .text = "ROOM 101",
       .revealed = {5},
       .key = '1',
       .points = 2,
       .over = false,
       .shown = right + "Adding 2 points to your score..\r\n\r\n"},
      {.name = "a letter already uncovered is wrong",
       .text = "A LA CARTE",
       .revealed = {1, 2, 4, 5, 7},
       .key = 'A',
       .shown = wrong},
      {.name = "a letter not in the phrase",
       .text = "A LA CARTE",
       .revealed = {2, 5},
       .key = 'z',
       .shown = wrong},
      {.name = "the caller-gone key never matches",
       .text = "HELLO",
       .key = kKeyCallerGone,
       .shown = wrong},
      {.name = "a phrase of length 0: every key is wrong", .text = "", .key = 'a', .shown = wrong},
      {.name = "the last letter twice: 2 + 5 points and a disc",
       .text = "HELLO",
       .revealed = {1, 2, 5},
       .key = 'l',
       .points = 7,
       .discs_won = 1,
       .solved = true,
       .shown = right +
                "\r\nH E L L O \r\n\r\n\r\n5 for solving the phrase, and a bonus disc!\r\n" +
                "Adding 7 points to your score..\r\n\r\n"},
      {.name = "no disc once the tally reaches the bound",
       .text = "HELLO",
       .revealed = {1, 2, 5},
       .key = 'L',
       .tally = 5,
       .points = 7,
       .solved = true,
       .shown = right + "\r\nH E L L O \r\n\r\n\r\n5 for solving the phrase.\r\n" +
                "Adding 7 points to your score..\r\n\r\n"},
      {.name = "colour: green right guess, white phrase, cyan solve lines",
       .text = "HELLO",
       .revealed = {1, 2, 5},
       .key = 'l',
       .tally = 4,
       .color = true,
       .points = 7,
       .discs_won = 1,
       .solved = true,
       .shown = std::string(kGreen) + right + "\r\n" + std::string(kWhite) +
                "H E L L O \r\n\r\n\r\n" + std::string(kCyan) + "5 for solving the phrase" +
                std::string(kCyan) +
                ", and a bonus disc!\r\nAdding 7 points to your score..\r\n\r\n"},
      {.name = "colour: wrong guess in red",
       .text = "HELLO",
       .key = 'x',
       .color = true,
       .shown = std::string(kRed) + wrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.ClearSent();
    Kit.ColorCapable = c.color;
    Door.Phrase = Puzzle(c.text, c.revealed);
    Door.CallerRecord.Score = 10;
    Door.CallerRecord.BonusDiscs = 1;
    Door.VisitDiscTally = c.tally;
    EXPECT_EQ(EvaluateGuess(c.key), c.over);
    EXPECT_EQ(line.sent(), c.shown);
    EXPECT_EQ(Door.CallerRecord.Score, 10 + c.points);
    EXPECT_EQ(Door.CallerRecord.BonusDiscs, 1 + c.discs_won);
    EXPECT_EQ(Door.VisitDiscTally, c.tally + c.discs_won);
    EXPECT_EQ(Door.Phrase.Solved, c.solved ? 1 : 0);
    EXPECT_EQ(NameText(Door.Phrase.SolvedBy),
              c.solved ? NameText(Door.CallerRecord.UserName) : NameText(PadName("(Unsolved)")));
  }
}

TEST_F(EvaluateGuessTest, TheVisitTallyBoundsTheDiscsWon) {
  // A second visit on the same day with MaxBonusDiscs 5 starts the tally at 2: three discs can
  // be won, and one more after a disc is spent.
  Door.VisitDiscTally = 2;
  auto solve_one = [] {
    Door.Phrase = Puzzle("Q");
    EvaluateGuess('q');
  };
  for (int i = 0; i < 5; ++i) solve_one();
  EXPECT_EQ(Door.CallerRecord.BonusDiscs, 3);
  EXPECT_EQ(Door.VisitDiscTally, 5);
  --Door.CallerRecord.BonusDiscs;  // as OfferBonusDisc spends one
  --Door.VisitDiscTally;
  solve_one();
  solve_one();
  EXPECT_EQ(Door.CallerRecord.BonusDiscs, 3);
  EXPECT_EQ(Door.CallerRecord.Score, 7 * 6);
}

TEST_F(EvaluateGuessTest, CountsNeverWrap) {
  Door.Phrase = Puzzle("Q");
  Door.CallerRecord.Score = 32765;
  Door.CallerRecord.BonusDiscs = 255;
  EvaluateGuess('Q');
  EXPECT_EQ(Door.CallerRecord.Score, 32767);
  EXPECT_EQ(Door.CallerRecord.BonusDiscs, 255);
}

class PlayPuzzleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Door.Settings.GuessSeconds = 10;
    WritePuzzles({Puzzle("HELLO, WORLD"), Puzzle("HELLO, WORLD")});
  }
  // The choice as TryPuzzle makes it, then the attempt.
  bool Play(std::int16_t number) {
    EXPECT_TRUE(CanPlay(number, true));
    return PlayPuzzle(number);
  }
};

TEST_F(PlayPuzzleTest, AWholeAttemptWithoutColour) {
  line.Type("lz");
  std::string written_at_turn_two;
  PhraseRecord on_disk_at_turn_two;
  line.before_read = [&] {
    const std::string& sent = line.sent();
    if (written_at_turn_two.empty() && sent.find("l    ") != std::string::npos &&
        sent.ends_with("guess a letter: ")) {
      written_at_turn_two = sent;
      on_disk_at_turn_two = PuzzleOnDisk(1);
    }
  };
  EXPECT_TRUE(Play(1));

  const std::string header = "--------------\r\nKwazzle # 1\r\n--------------\r\n\r\n";
  EXPECT_EQ(line.sent(),
            "\x1b[2J" + header + "Attempt # 1 - You're the first\r\n\r\n" +
                "_ _ _ _ _ ,   _ _ _ _ _ \r\n\r\n" + "10 seconds to guess a letter: " +
                "l    \r\n" + "You guessed right!\r\nAdding 3 points to your score..\r\n\r\n" +
                header + "\r\n" + "_ _ L L _ ,   _ _ _ L _ \r\n\r\n" +
                "10 seconds to guess a letter: " + "z    \r\n" + "Incorrect letter.\r\n\r\n");

  // Every turn starts with the record written locked, carrying the turn before it.
  ASSERT_FALSE(written_at_turn_two.empty());
  EXPECT_EQ(on_disk_at_turn_two.PlayLock, '1');
  EXPECT_EQ(on_disk_at_turn_two.AttemptCount, 1);
  EXPECT_TRUE(Set80Has(on_disk_at_turn_two.RevealedSet, 11));

  const PhraseRecord after = PuzzleOnDisk(1);
  EXPECT_EQ(after.PlayLock, kPlayLockFree);
  EXPECT_EQ(after.AttemptCount, 1);
  EXPECT_EQ(NameText(after.LastAttemptBy), NameText(PadName(kCallerName)));
  EXPECT_EQ(after.Solved, 0);
  for (int p = 1; p <= 12; ++p) {
    const bool shown = p == 3 || p == 4 || p == 6 || p == 7 || p == 11;
    EXPECT_EQ(Set80Has(after.RevealedSet, p), shown) << "position " << p;
  }
  EXPECT_TRUE(Set80Has(Door.CallerRecord.TriedToday, 1));
  EXPECT_FALSE(Set80Has(Door.CallerRecord.TriedToday, 2));
  EXPECT_EQ(Door.CallerRecord.Score, 3);
  // The other puzzle is untouched.
  EXPECT_EQ(EncodePhraseRecord(PuzzleOnDisk(2)), EncodePhraseRecord(Puzzle("HELLO, WORLD")));
}

// An arrow key is no guess: the turn goes on waiting, and the letter after it counts.
TEST_F(PlayPuzzleTest, AnArrowKeyDuringATurnIsNoGuess) {
  line.Type("\x1b[Al\x1bOBz");
  EXPECT_TRUE(Play(1));
  const std::string& sent = line.sent();
  EXPECT_NE(sent.find("10 seconds to guess a letter: l    \r\nYou guessed right!"),
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find("10 seconds to guess a letter: z    \r\nIncorrect letter."),
            std::string::npos)
      << sent;
  EXPECT_EQ(sent.find("[A"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("OB"), std::string::npos) << sent;
  EXPECT_EQ(Door.CallerRecord.Score, 3);
}

TEST_F(PlayPuzzleTest, ASolveInColourAfterAnEarlierCaller) {
  PhraseRecord almost = Puzzle("HELLO, WORLD", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  almost.AttemptCount = 4;
  almost.LastAttemptBy = PadName("MARY O'BRIEN");
  RewritePuzzle(2, almost);
  Kit.ColorCapable = true;
  line.Type("D");
  EXPECT_TRUE(Play(2));

  const std::string bar(16, '\xF0');
  const std::string n(kNormal), w(kWhite), y(kYellow), c(kCyan), g(kGreen), m(kMagenta);
  EXPECT_EQ(line.sent(),
            "\x1b[2J" + c + bar + "\r\n Kwazzle # 2\r\n" + bar + "\r\n\r\n" + m +
                "Attempt # 5 - Last attempt by " + m + "Mary O'brien" + std::string(13, ' ') +
                "\r\n\r\n" + n + "H E L L O ,   W O R L _ \r\n\r\n" + w + "10" + y +
                " seconds to guess a letter: " + n + w + "D    \r\n" + g +
                "You guessed right!\r\n\r\n" + w + "H E L L O ,   W O R L D \r\n\r\n\r\n" + c +
                "5 for solving the phrase" + c +
                ", and a bonus disc!\r\nAdding 6 points to your score..\r\n\r\n");

  const PhraseRecord after = PuzzleOnDisk(2);
  EXPECT_EQ(after.Solved, 1);
  EXPECT_EQ(NameText(after.SolvedBy), NameText(PadName(kCallerName)));
  EXPECT_EQ(after.PlayLock, kPlayLockFree);
  EXPECT_EQ(after.AttemptCount, 5);
  for (int p = 1; p <= 12; ++p) EXPECT_TRUE(Set80Has(after.RevealedSet, p));
  EXPECT_EQ(Door.CallerRecord.Score, 6);
  EXPECT_EQ(Door.CallerRecord.BonusDiscs, 1);
}

TEST_F(PlayPuzzleTest, TheCountdownAndItsEnd) {
  struct Case {
    const char* name;
    std::int16_t seconds;
    std::vector<std::chrono::milliseconds> pauses;  // before the key, if any
    std::string key;
    std::string wait_shown;  // from the prompt's end to the echo line
    std::chrono::milliseconds waited;
  } cases[] = {
      {"no key at all: the countdown from 2, then time is up",
       2,
       {},
       "",
       "(2) \b\b\b\b(1) \b\b\b\b\xFF    \r\nTime's up!\r\n\r\n",
       milliseconds(3000)},
      {"two digits take five backspaces",
       10,
       {},
       "",
       "(10) \b\b\b\b\b(9) \b\b\b\b(8) \b\b\b\b(7) \b\b\b\b(6) \b\b\b\b(5) \b\b\b\b(4) \b\b\b\b"
       "(3) \b\b\b\b(2) \b\b\b\b(1) \b\b\b\b\xFF    \r\nTime's up!\r\n\r\n",
       milliseconds(11000)},
      {"GuessSeconds 0: one second, no countdown",
       0,
       {},
       "",
       "\xFF    \r\nTime's up!\r\n\r\n",
       milliseconds(1000)},
      {"a key during the countdown ends it",
       3,
       {milliseconds(1500)},
       "z",
       "(3) \b\b\b\bz    \r\nIncorrect letter.\r\n\r\n",
       milliseconds(1500)},
      {"a key within the first second shows no countdown",
       3,
       {milliseconds(900)},
       "z",
       "z    \r\nIncorrect letter.\r\n\r\n",
       milliseconds(900)},
      {"byte 0 counts as no key",
       1,
       {},
       std::string(1, '\0'),
       "(1) \b\b\b\b\xFF    \r\nTime's up!\r\n\r\n",
       milliseconds(1000)},
      {"byte 0 as the last chance is echoed as it is",
       0,
       {},
       std::string(1, '\0'),
       std::string(1, '\0') + "    \r\nTime's up!\r\n\r\n",
       milliseconds(0)},
      {"byte 255 counts as no key",
       0,
       {},
       "\xFF",
       "\xFF    \r\nTime's up!\r\n\r\n",
       milliseconds(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePuzzles({Puzzle("HELLO, WORLD")});
    line.ClearSent();
    Door.CallerRecord.TriedToday = {};
    Door.Settings.GuessSeconds = c.seconds;
    for (auto pause : c.pauses) line.Pause(pause);
    line.Type(c.key);
    EXPECT_TRUE(CanPlay(1, true));
    const auto start = line.Elapsed();
    EXPECT_TRUE(PlayPuzzle(1));
    EXPECT_EQ(line.Elapsed() - start, c.waited);
    const std::string prompt = "seconds to guess a letter: ";
    const std::string& sent = line.sent();
    const std::size_t at = sent.find(prompt);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(sent.substr(at + prompt.size()), c.wait_shown);
    EXPECT_EQ(PuzzleOnDisk(1).PlayLock, kPlayLockFree);
    EXPECT_EQ(PuzzleOnDisk(1).AttemptCount, 1);
  }
}

TEST_F(PlayPuzzleTest, AHangUpEndsTheAttemptWithTheRecordUnlocked) {
  line.Type("h");
  line.HangUp();
  EXPECT_TRUE(Play(1));
  EXPECT_TRUE(Kit.ExitRequested);
  const PhraseRecord after = PuzzleOnDisk(1);
  EXPECT_EQ(after.PlayLock, kPlayLockFree);
  EXPECT_EQ(after.AttemptCount, 1);
  EXPECT_TRUE(Set80Has(after.RevealedSet, 1));
  EXPECT_EQ(Door.CallerRecord.Score, 1);
}

TEST_F(PlayPuzzleTest, APuzzleTakenByAnotherNodeMeanwhileIsRefused) {
  struct Case {
    const char* name;
    PhraseRecord meanwhile;
  } cases[] = {
      {"locked by another node", LockedPuzzle("HELLO, WORLD", '7')},
      {"solved by another node", SolvedPuzzle("HELLO, WORLD", "MARY JONES")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePuzzles({Puzzle("HELLO, WORLD")});
    Kit.ColorCapable = true;
    Door.CallerRecord.TriedToday = {};
    EXPECT_TRUE(CanPlay(1, true));
    RewritePuzzle(1, c.meanwhile);
    line.ClearSent();
    EXPECT_FALSE(PlayPuzzle(1));
    EXPECT_EQ(line.sent(),
              std::string(kRed) + "Kwazzle # 1 locked by another user.\r\nTry another.\r\n");
    EXPECT_FALSE(Set80Has(Door.CallerRecord.TriedToday, 1));
    EXPECT_EQ(EncodePhraseRecord(PuzzleOnDisk(1)), EncodePhraseRecord(c.meanwhile));
  }
}

TEST_F(PlayPuzzleTest, PlayContinuesFromTheFreshCopy) {
  EXPECT_TRUE(CanPlay(1, true));
  // Another caller uncovered the H and ended his attempt after this caller chose the puzzle.
  PhraseRecord meanwhile = Puzzle("HELLO, WORLD", {1, 6, 7});
  meanwhile.AttemptCount = 1;
  meanwhile.LastAttemptBy = PadName("MARY JONES");
  RewritePuzzle(1, meanwhile);
  line.Type("h");
  EXPECT_TRUE(PlayPuzzle(1));
  EXPECT_NE(line.sent().find("Attempt # 2 - Last attempt by Mary Jones"), std::string::npos);
  EXPECT_NE(line.sent().find("H _ _ _ _ ,   _ _ _ _ _ "), std::string::npos);
  const PhraseRecord after = PuzzleOnDisk(1);
  EXPECT_EQ(after.AttemptCount, 2);
  EXPECT_TRUE(Set80Has(after.RevealedSet, 1));
  EXPECT_EQ(Door.CallerRecord.Score, 0);
}

TEST_F(PlayPuzzleTest, ABlankNodeMarkStillLocks) {
  Kit.NodeMark = ' ';
  PhraseRecord seen;
  line.before_read = [&] { seen = PuzzleOnDisk(1); };
  line.Type("z");
  EXPECT_TRUE(Play(1));
  EXPECT_NE(seen.PlayLock, kPlayLockFree);
  EXPECT_EQ(PuzzleOnDisk(1).PlayLock, kPlayLockFree);
}

}  // namespace
}  // namespace kwazzle::door_test
