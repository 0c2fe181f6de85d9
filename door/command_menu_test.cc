#include "door/command_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "door/testing/game_test_fixture.h"
#include "testing/temp_dir.h"

namespace kwazzle::door_test {
namespace {

const std::string r(kRed), y(kYellow), c(kCyan), w(kWhite), n(kNormal);

std::string CommandList(std::string_view disc_line) {
  return w + "Kwazzle Commands:\r\n" + n + " [C]  Check Status\r\n" +
         " [A]  Answers to solved Kwazzle\r\n" + " [S]  Show Scoreboard\r\n" +
         " [N]  play Next available phrase " + y + "[Default]" + n + "\r\n" +
         " [H]  Help (instructions)\r\n" + " [X]  Toggle expert mode (rid this menu)\r\n" +
         " [Q]  Quit to BBS\r\n" + "\r\n" + std::string(disc_line) + "\r\n\r\n";
}

std::string Prompt(int minutes) {
  return y + "(" + c + std::to_string(minutes) + " minutes left" + y + ")" + " Enter " + c +
         "Kwazzle" + y + " Number or Command? " + n;
}

// An empty WORDS.DAT with PhraseCount 80: every number 1 to 80 is a missing record, so the
// menu's reaction to an answer shows in its message and in CurrentPuzzle.
class CommandMenuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    WritePuzzles({});
  }
};

TEST_F(CommandMenuTest, OnePassInColourThenQuit) {
  struct Case {
    std::uint8_t discs;
    std::int16_t minutes;
    std::string disc_line;
  } cases[] = {
      {0, 60, "You have 0 discs."},
      {1, 60, "You have 1 disc."},
      {2, -3, "You have 2 discs."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.disc_line);
    Kit.ColorCapable = true;
    Kit.MinutesAtStart = k.minutes;
    Door.CallerRecord.BonusDiscs = k.discs;
    line.ClearSent();
    line.Type("q\r");
    CommandMenu();
    EXPECT_EQ(line.sent(), "\r\n" + CommandList(k.disc_line) + Prompt(k.minutes) + "q\r\n");
  }
}

// An arrow key at the menu types nothing: the command after it is read as if alone.
TEST_F(CommandMenuTest, AnArrowKeyBeforeACommandIsIgnored) {
  Kit.ColorCapable = true;
  Kit.MinutesAtStart = 60;
  line.Type("\x1b[A\x1b[Dq\r");
  CommandMenu();
  EXPECT_EQ(line.sent(), "\r\n" + CommandList("You have 0 discs.") + Prompt(60) + "q\r\n");
}

TEST_F(CommandMenuTest, WithoutColourTheSameTexts) {
  line.Type("Qz\r");
  CommandMenu();
  EXPECT_EQ(line.sent(),
            "\r\nKwazzle Commands:\r\n [C]  Check Status\r\n [A]  Answers to solved Kwazzle\r\n"
            " [S]  Show Scoreboard\r\n [N]  play Next available phrase [Default]\r\n"
            " [H]  Help (instructions)\r\n [X]  Toggle expert mode (rid this menu)\r\n"
            " [Q]  Quit to BBS\r\n\r\nYou have 0 discs.\r\n\r\n"
            "(0 minutes left) Enter Kwazzle Number or Command? Qz\r\n");
}

TEST_F(CommandMenuTest, ExpertModeShowsOnlyThePrompt) {
  Kit.ColorCapable = true;
  line.Type("x\rX\rq\r");
  CommandMenu();
  EXPECT_EQ(line.sent(), "\r\n" + CommandList("You have 0 discs.") + Prompt(0) + "x\r\n" + "\r\n" +
                             Prompt(0) + "X\r\n" + "\r\n" + CommandList("You have 0 discs.") +
                             Prompt(0) + "q\r\n");
  EXPECT_FALSE(Door.ExpertMode);
}

TEST_F(CommandMenuTest, NumbersAndCommands) {
  struct Case {
    const char* typed;
    std::int16_t cursor_after;  // CurrentPuzzle at the next prompt
    std::string reaction;       // what the answer shows before the next pass
  } cases[] = {
      {"05", 5, "Invalid Kwazzle number.\r\n"},
      {" 5", 5, "Invalid Kwazzle number.\r\n"},
      {"$A", 10, "Invalid Kwazzle number.\r\n"},
      {"$a", 10, "Invalid Kwazzle number.\r\n"},
      {"+7", 7, "Invalid Kwazzle number.\r\n"},
      {"80", 80, "Invalid Kwazzle number.\r\n"},
      {"0", 0, "Invalid number.\r\n"},
      {"-1", -1, "Invalid number.\r\n"},
      {"99", 80, "Invalid number.\r\n"},  // the cursor is lowered to PhraseCount
      {"5 ", 0, "Invalid choice.\r\n"},
      {"$", 0, "Invalid choice.\r\n"},
      {"-", 0, "Invalid choice.\r\n"},
      {"z", 0, "Invalid choice.\r\n"},
      {"\xE3", 0, "Invalid choice.\r\n"},
      {"", 80, "No more words available today.\r\n"},
      {"a\b", 80, "No more words available today.\r\n"},  // typed, erased: empty
      {"n", 80, "No more words available today.\r\n"},
      {"Nx", 80, "No more words available today.\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("typed \"") + k.typed + "\"");
    DoorReset();
    Door.CallerRecord = FreshUserRecord(Kit.CallerName);
    Door.ExpertMode = true;
    line.ClearSent();
    line.Type(std::string(k.typed) + "\r");
    std::int16_t cursor_at_second_prompt = -99;
    line.before_read = [&] {
      const std::string& sent = line.sent();
      if (cursor_at_second_prompt == -99 && sent.find("Command? ") != sent.rfind("Command? ")) {
        cursor_at_second_prompt = Door.CurrentPuzzle;
        line.Type("q\r");
      }
    };
    CommandMenu();
    line.before_read = nullptr;
    const std::string& sent = line.sent();
    const std::size_t answered = sent.find("\r\n", sent.find("Command? "));
    const std::size_t next = sent.find("\r\n(0 minutes left)", answered);
    ASSERT_NE(answered, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(sent.substr(answered + 2, next - answered - 2), k.reaction);
    EXPECT_EQ(cursor_at_second_prompt, k.cursor_after);
  }
}

TEST_F(CommandMenuTest, TheFirstLetterCountsInEitherCase) {
  for (const char* typed : {"q", "Q", "qx", "Q1"}) {
    SCOPED_TRACE(typed);
    line.ClearSent();
    line.Type(std::string(typed) + "\r");
    CommandMenu();  // returns at once: no second prompt is read
    EXPECT_EQ(line.sent().find("Command? "), line.sent().rfind("Command? "));
  }
}

TEST_F(CommandMenuTest, HelpShowsTheHelpFile) {
  testing::WriteBytes(dir_.File("KWZHELP"),
                      testing::ReadBytes(testing::SourcePath("data/KWZHELP")));
  for (const char* typed : {"h", "H", "?"}) {
    SCOPED_TRACE(typed);
    line.ClearSent();
    line.Type(std::string(typed) + "\r\rq\r");  // the help waits for Enter at its end
    CommandMenu();
    EXPECT_NE(line.sent().find("How to play Kwazzle\r\n"), std::string::npos);
    EXPECT_NE(line.sent().find("Q quit\r\n"), std::string::npos);
  }
}

TEST_F(CommandMenuTest, AMissingHelpFileShowsNothing) {
  Door.ExpertMode = true;
  line.Type("h\rq\r");
  CommandMenu();
  EXPECT_EQ(line.sent(),
            "\r\n(0 minutes left) Enter Kwazzle Number or Command? h\r\n"
            "\r\n(0 minutes left) Enter Kwazzle Number or Command? q\r\n");
}

TEST_F(CommandMenuTest, TheCallerLeavingEndsTheMenuWithoutActing) {
  Door.ExpertMode = true;
  line.Type("1");
  line.HangUp();
  CommandMenu();
  EXPECT_TRUE(Kit.ExitRequested);
  EXPECT_EQ(Door.CurrentPuzzle, 0);
  EXPECT_EQ(line.sent(), "\r\n(0 minutes left) Enter Kwazzle Number or Command? 1");
}

}  // namespace
}  // namespace kwazzle::door_test
