#include "loader/phrase_list.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(PhraseListTest, TakesNonEmptyLinesInOrderAndGivesBackTheRest) {
  PhraseList list = PhraseListOf("\r\nOne\r\n\r\nTwo\nThree\r\n\r\nFour");
  std::string phrase;
  ASSERT_TRUE(TakeNextPhrase(list, phrase));
  EXPECT_EQ(phrase, "One");
  ASSERT_TRUE(TakeNextPhrase(list, phrase));
  EXPECT_EQ(phrase, "Two");
  // The empty lines skipped on the way are gone; the ones after the last phrase taken stay.
  EXPECT_EQ(RemainingText(list), "Three\r\n\r\nFour\r\n");
}

TEST(PhraseListTest, RunningOutUsesUpTheTrailingEmptyLines) {
  PhraseList list = PhraseListOf("Only\r\n\r\n\r\n");
  std::string phrase;
  ASSERT_TRUE(TakeNextPhrase(list, phrase));
  EXPECT_EQ(RemainingText(list), "\r\n\r\n");
  EXPECT_FALSE(TakeNextPhrase(list, phrase));
  EXPECT_EQ(phrase, "Only");  // left as it was
  EXPECT_EQ(RemainingText(list), "");
}

TEST(PhraseListTest, LinesGoBackWholeWhateverTheirLength) {
  const std::string long_line(300, 'x');
  PhraseList list = PhraseListOf(long_line + "\r" + "\x1A" + "after the end of the text");
  EXPECT_EQ(RemainingText(list), long_line + "\r\n");
}

}  // namespace
}  // namespace kwazzle
