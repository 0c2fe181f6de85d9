// The console's character set: the tools follow the locale unless KWAZZLE_CHARSET says
// otherwise; the door follows only KWAZZLE_CHARSET.
#include "common/console_charset.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(ConsoleCharsetTest, ToolsFollowTheLocaleUnlessTheSettingSaysOtherwise) {
  const struct {
    const char* setting;  // KWAZZLE_CHARSET; null when unset
    const char* codeset;  // nl_langinfo(CODESET) of the locale
    bool utf8;
  } cases[] = {
      {nullptr, "UTF-8", true},
      {nullptr, "utf8", true},
      {nullptr, "ANSI_X3.4-1968", false},  // the C locale
      {nullptr, "ISO-8859-1", false},
      {nullptr, "", false},  // a locale that is not installed
      {"cp437", "UTF-8", false},
      {"CP437", "UTF-8", false},
      {"437", "UTF-8", false},
      {"utf8", "ANSI_X3.4-1968", true},
      {"UTF-8", "", true},
      {"", "UTF-8", true},  // empty or unknown settings leave the choice to the locale
      {"latin1", "ANSI_X3.4-1968", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting ? c.setting : "(unset)") + " / " + c.codeset);
    EXPECT_EQ(ToolWantsUtf8(c.setting, c.codeset), c.utf8);
  }
}

TEST(ConsoleCharsetTest, TheDoorIgnoresTheLocale) {
  const char* saved = std::getenv(kCharsetVariable);
  const std::string former = saved ? saved : "";
  for (const char* value : {"cp437", "", "latin1"}) {
    setenv(kCharsetVariable, value, 1);
    EXPECT_FALSE(WantsUtf8Console()) << value;
  }
  setenv(kCharsetVariable, "Utf-8", 1);
  EXPECT_TRUE(WantsUtf8Console());
  unsetenv(kCharsetVariable);
  EXPECT_FALSE(WantsUtf8Console());
  if (saved) setenv(kCharsetVariable, former.c_str(), 1);
}

}  // namespace
}  // namespace kwazzle
