// The screens of a visit's start and of the menu: the title banner with the first player's
// welcome, the command menu, the expert-mode prompt, the help file at the full menu, and the
// fatal-error screen.
#include <gtest/gtest.h>

#include "door/testing/screen_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using StartupScreens = ScreenTest;

TEST_P(StartupScreens, BannerMenuAndExpertPrompt) {
  line.PictureAt("banner", std::string(kHitAnyKey));
  line.Type(" ");
  line.PictureAt("menu", "Number or Command? ");
  line.Type("x\r");
  line.PictureAt("expert_prompt", "Number or Command? ");
  line.Type("q\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"banner", "menu", "expert_prompt"});
  ExpectEverythingSeen();
}

// The shipped help files clear the screen and wait at their end, so the menu that follows
// cannot push their first lines off.
TEST_P(StartupScreens, TheShippedHelpFileFitsTheScreen) {
  board_.Write("USERS.DAT", UsersBytes({Player("JOHN SMITH", Today())}));
  board_.Write("KWZHELP", testing::ReadBytes(testing::SourcePath("data/KWZHELP")));
  board_.Write("KWZHELPG", testing::ReadBytes(testing::SourcePath("data/KWZHELPG")));
  line.Type(" h\r");
  line.PictureAt("help", "Press (Enter) to continue:");
  line.Type("\rq\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"help"});
  ExpectEverythingSeen();
  for (int rows : ScreenLine::kScreenHeights) {
    SCOPED_TRACE(rows);
    const std::string help = ShotText("help", rows);
    EXPECT_TRUE(help.starts_with("                          How to play Kwazzle\n")) << help;
    EXPECT_NE(help.find("Q quit\n"), std::string::npos) << help;
  }
}

TEST_P(StartupScreens, FatalError) {
  board_.Write("KWAZZLE.CNF", "I\r\n80\r\nten\r\n");
  ASSERT_EQ(Visit(), 99);
  line.PictureNow("fatal_error");
  ExpectPinned({"fatal_error"});
}

KWAZZLE_SCREEN_TEST_SUITE(StartupScreens);

}  // namespace
}  // namespace kwazzle::door_test
