#include "common/set80.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(Set80Test, MembersLandOnTheirBits) {
  struct Case { int member; std::size_t byte; std::uint8_t value; };
  const Case cases[] = {
      {.member = 1, .byte = 0, .value = 1},   {.member = 8, .byte = 0, .value = 128},
      {.member = 40, .byte = 4, .value = 128}, {.member = 41, .byte = 5, .value = 1},
      {.member = 80, .byte = 9, .value = 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Set80 set{};
    Set80Put(set, c.member, true);
    Set80 expected{};
    expected[c.byte] = c.value;
    EXPECT_EQ(set, expected);
    EXPECT_TRUE(Set80Has(set, c.member));
    Set80Put(set, c.member, false);
    EXPECT_EQ(set, Set80{});
  }
}

TEST(Set80Test, NumbersOutsideTheSetTouchNothing) {
  Set80 set{};
  set.fill(0xFF);
  for (int n : {0, -1, 81, 200, 32767}) {
    Set80Put(set, n, false);
    EXPECT_FALSE(Set80Has(set, n)) << n;
  }
  Set80 full{};
  full.fill(0xFF);
  EXPECT_EQ(set, full);
}

}  // namespace
}  // namespace kwazzle
