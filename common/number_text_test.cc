#include "common/number_text.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(NumberTextTest, TheRule) {
  struct Case { const char* text; std::optional<std::int32_t> value; };
  const Case cases[] = {
      {"5", 5},   {"05", 5},  {"+7", 7},   {"-3", -3},     {"$A", 10}, {"$14", 20},
      {"-$f", -15}, {"$FFFF", 65535}, {"", std::nullopt}, {"5 ", std::nullopt},
      {" 5", std::nullopt}, {"$", std::nullopt}, {"-", std::nullopt}, {"8O", std::nullopt},
      {"$G", std::nullopt}, {"1a", std::nullopt}, {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseNumberText(c.text), c.value);
  }
}

}  // namespace
}  // namespace kwazzle
