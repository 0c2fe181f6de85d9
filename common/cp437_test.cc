#include "common/cp437.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(Cp437Test, BoxAndBlockCharactersBecomeUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xDA\xC4\xBF\xB3\xC0\xD9"), "┌─┐│└┘");
  EXPECT_EQ(Cp437ToUtf8("\xDB\xDC\xDF\xF0\xFE"), "█▄▀≡■");
  EXPECT_EQ(Cp437ToUtf8("\x1B[1;31mHi\r\n\b"), "\x1B[1;31mHi\r\n\b");
  EXPECT_EQ(Cp437ToUtf8("\x80\xFF"), "Ç\u00A0");
}

}  // namespace
}  // namespace kwazzle
