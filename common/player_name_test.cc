#include "common/player_name.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(MixedCaseNameTest, Examples) {
  const std::pair<const char*, const char*> cases[] = {
      {"JOHN SMITH", "John Smith               "},
      {"O'BRIEN", "O'brien                  "},
      {"MARY-JANE  VAN DYKE", "Mary-jane  Van Dyke      "},
      {"bob", "bob                      "},
      {" ALICE", " Alice                   "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Abcdefghijklmnopqrstuvwxy"},
  };
  for (const auto& [stored, shown] : cases) {
    EXPECT_EQ(MixedCaseName(PadName(stored)), shown) << stored;
  }
}

}  // namespace
}  // namespace kwazzle
