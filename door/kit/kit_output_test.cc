// Output and prompts on the in-memory line: colour codes, line counting, the UTF-8 setting,
// MorePrompt's answer rules and its erased line, PressEnter.
#include <string>

#include "door/kit/kit_internal.h"
#include "door/kit/testing/kit_test_fixture.h"

namespace kwazzle {
namespace {

TEST_F(KitTest, ColorCodesWithAndWithoutColor) {
  struct Case {
    Color color;
    std::string code;
  };
  const Case cases[] = {
      {Color::kRed, "\x1b[1;31m"},     {Color::kGreen, "\x1b[1;32m"},
      {Color::kYellow, "\x1b[1;33m"},  {Color::kBlue, "\x1b[1;34m"},
      {Color::kMagenta, "\x1b[1;35m"}, {Color::kCyan, "\x1b[1;36m"},
      {Color::kWhite, "\x1b[1;37m"},   {Color::kGray, "\x1b[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.substr(1));
    Kit.ColorCapable = true;
    EXPECT_EQ(ColorCode(c.color), c.code);
    Kit.ColorCapable = false;
    EXPECT_EQ(ColorCode(c.color), "");
  }
  EXPECT_TRUE(line.sent().empty());  // only returned, never sent
}

TEST_F(KitTest, LinesAndScreenGoOutAsGiven) {
  Kit.LinesSincePause = 3;
  Display("a@USER@b");
  DisplayLine("line");
  NewLine();
  ClearScreen();
  DefaultColor();  // nothing without colour
  EXPECT_EQ(line.sent(), "a@USER@bline\r\n\r\n\x1b[2J");
  EXPECT_EQ(Kit.LinesSincePause, 5);
  line.ClearSent();
  Kit.ColorCapable = true;
  DefaultColor();
  ClearScreen();
  EXPECT_EQ(line.sent(), "\x1b[0m\x1b[2J");
}

TEST_F(KitTest, Utf8SettingTranslatesEverythingSent) {
  Kit.Utf8Output = true;
  Display("\xdb\xdc\xdf");
  line.Type("\x81\r");
  std::string buffer;
  InputLine(buffer, 5);
  EXPECT_EQ(buffer, "\x81");  // the text itself stays code page 437
  EXPECT_EQ(line.sent(), "\u2588\u2584\u2580\u00fc");
  line.ClearSent();
  ClearScreen();
  EXPECT_EQ(line.sent(), "\x1b[2J\x1b[H");  // Linux terminals do not home on a clear
}

TEST(MoreAnswer, Normalised) {
  struct Case {
    const char* typed;
    const char* answer;
  };
  const Case cases[] = {
      {"", ""},
      {"y", "Y"},
      {"  yes  ", "YES"},
      {"n", "N"},
      {"ns", "NS"},
      {"y ns", "Y"},
      {"y;ns", "Y"},
      {"y,ns", "Y"},
      {"y  ,;  NS", "Y"},
      {"a b;ns", "A B"},
      {"a;b c", "A B C"},
      {"a,,b", "A B"},
      {"Jump 12", "JUMP 12"},
      {"\xe3", "\xe3"},
      {"abc;", "ABC"},
      {"\x84x", "\x84X"},  // only a to z change case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(NormaliseMoreAnswer(c.typed), c.answer);
  }
}

TEST_F(KitTest, MorePromptWithColorErasesWithClearToEnd) {
  Kit.ColorCapable = true;
  Kit.LinesSincePause = 20;
  line.Type("y ns\r");
  EXPECT_EQ(MorePrompt("More?", "Y"), "Y");
  EXPECT_EQ(Kit.InputText, "Y");
  EXPECT_EQ(Kit.LinesSincePause, 1);
  EXPECT_EQ(line.sent(), std::string(kYellow) + "More? " + std::string(kGreen) + "Y" +
                             std::string(kReset) + "y ns" + "\r\x1b[K" + std::string(kReset));
}

TEST_F(KitTest, MorePromptWithoutColorBlanksPromptAndAnswer) {
  line.Type("abc\b\r");
  EXPECT_EQ(MorePrompt("Go on?", "(Y)"), "AB");
  // "Go on?" + blank + "(Y)" + the two characters left on the line = 12 columns.
  EXPECT_EQ(line.sent(), "Go on? (Y)abc\b \b\r" + std::string(12, ' ') + "\r");
  EXPECT_EQ(Kit.InputText, "AB");
}

TEST_F(KitTest, MorePromptWhenTheCallerIsGone) {
  line.HangUp();
  EXPECT_EQ(MorePrompt("More?", ""), "\xe3");
  EXPECT_TRUE(Kit.ExitRequested);
}

TEST_F(KitTest, PressEnterStartsANewLineAndDropsTheAnswer) {
  Kit.InputText = "old";
  line.Type("x\r");
  PressEnter();
  EXPECT_EQ(line.sent(), "\r\nPress (Enter) to continue: x\r" + std::string(28, ' ') + "\r");
  EXPECT_EQ(Kit.LinesSincePause, 1);
}

TEST(KitValues, SmallTools) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-32768), "-32768");
  EXPECT_EQ(IntToText(407), "407");
  std::string text = "\t \x01 x y ";
  TrimLeft(text);
  EXPECT_EQ(text, "x y ");
  std::string date = TodayDate();
  ASSERT_EQ(date.size(), 6u);
  for (char c : date) EXPECT_TRUE(c >= '0' && c <= '9');
  std::uint8_t block[5] = {};
  BitSet(block, 0, true);
  BitSet(block, 39, true);
  BitSet(block, 9, true);
  BitSet(block, 9, false);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[4], 0x80);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(BitTest(block, 39), 1);
  EXPECT_EQ(BitTest(block, 38), 0);
}

}  // namespace
}  // namespace kwazzle
