// The pinned-screen file: its layers on a small screen, and the comparison and update modes.
#include "door/testing/pinned_screen.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "testing/temp_dir.h"

namespace kwazzle::door_test {
namespace {

TEST(PinnedScreenTest, TheTextAndOnlyTheLayersThatMatter) {
  TerminalScreen plain(2, 6);
  plain.Feed("ab\r\n\xDA\xC4");
  EXPECT_EQ(ScreenPicture(plain),
            "6x2 screen, cursor at row 2 column 3\n"
            "+------+\n"
            "|ab    |\n"
            "|┌─    |\n"
            "+------+\n");

  TerminalScreen colour(2, 6);
  colour.Feed("\x1b[1;33mY\x1b[0;36mc \x1b[0;1;37;44mW\x1b[0;5mb\x1b[0m\r\n \x1b[7m \x1b[0m");
  EXPECT_EQ(ScreenPicture(colour),
            "6x2 screen, cursor at row 2 column 3\n"
            "+------+\n"
            "|Yc Wb |\n"
            "|      |\n"
            "+------+\n"
            "colours (k r g y b m c w, upper case bright)\n"
            "+------+\n"
            "|Yc Ww |\n"
            "|      |\n"
            "+------+\n"
            "backgrounds\n"
            "+------+\n"
            "|   b  |\n"
            "| w    |\n"
            "+------+\n"
            "attributes (b blink, u underline, r reverse)\n"
            "+------+\n"
            "|    b |\n"
            "| r    |\n"
            "+------+\n");
}

TEST(PinnedScreenTest, UpdateModeWritesAndCompareModeCompares) {
  testing::TempDir dir;
  const std::string file = dir.File("screen.txt");
  ASSERT_EQ(unsetenv(kUpdateScreensVariable), 0);
  EXPECT_NONFATAL_FAILURE(ExpectPinnedScreen("picture\n", file), "no pinned screen");

  ASSERT_EQ(setenv(kUpdateScreensVariable, "1", 1), 0);
  ExpectPinnedScreen("picture\n", file);
  EXPECT_EQ(testing::ReadBytes(file), "picture\n");
  ExpectPinnedScreen("changed\n", file);
  EXPECT_EQ(testing::ReadBytes(file), "changed\n");

  ASSERT_EQ(unsetenv(kUpdateScreensVariable), 0);
  ExpectPinnedScreen("changed\n", file);
  EXPECT_NONFATAL_FAILURE(ExpectPinnedScreen("picture\n", file), "differs from");
}

}  // namespace
}  // namespace kwazzle::door_test
