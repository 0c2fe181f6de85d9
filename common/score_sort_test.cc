#include "common/score_sort.h"

#include <gtest/gtest.h>

#include <string>

namespace kwazzle {
namespace {

std::string Order(const std::vector<UserRecord>& players) {
  std::string names;
  for (const UserRecord& p : players) names += p.UserName[0];
  return names;
}

std::vector<UserRecord> Players(const std::string& names, std::vector<int> scores) {
  std::vector<UserRecord> players;
  for (std::size_t i = 0; i < names.size(); ++i) {
    UserRecord r = FreshUserRecord(std::string(1, names[i]));
    r.Score = static_cast<std::int16_t>(scores[i]);
    players.push_back(r);
  }
  return players;
}

TEST(ScoreSortTest, TiesFollowTheExchangeSequence) {
  struct Case { std::string names; std::vector<int> scores; std::string order; };
  const Case cases[] = {
      {"ABC", {5, 5, 7}, "CBA"},
      {"ABCD", {1, 2, 3, 4}, "DCBA"},
      {"ABCD", {3, 3, 3, 3}, "ABCD"},
      {"ABCDE", {0, -5, 7, 0, 7}, "CEDAB"},
      {"ABC", {-3, 0, -32768}, "BAC"},
      {"", {}, ""},
      {"A", {9}, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    auto players = Players(c.names, c.scores);
    ScoreSort(players);
    EXPECT_EQ(Order(players), c.order);
  }
}

}  // namespace
}  // namespace kwazzle
