#include "common/score_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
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

// The exchange sequence exactly as the ranking is defined, run literally: the reference the
// fast procedure must match, position for position.
std::vector<std::uint32_t> LiteralExchangeOrder(const std::vector<std::int16_t>& scores) {
  std::vector<std::uint32_t> order(scores.size());
  std::iota(order.begin(), order.end(), 0u);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      if (scores[order[i]] < scores[order[j]]) std::swap(order[i], order[j]);
    }
  }
  return order;
}

// The order itself, and entries put in it by ScoreSortBy.
void ExpectSameAsLiteral(const std::vector<std::int16_t>& scores) {
  const std::vector<std::uint32_t> literal = LiteralExchangeOrder(scores);
  ASSERT_EQ(ScoreSortOrder(scores), literal);
  std::vector<std::pair<std::int16_t, std::uint32_t>> entries;
  for (std::uint32_t i = 0; i < scores.size(); ++i) entries.emplace_back(scores[i], i);
  ScoreSortBy(entries, [](const auto& e) { return e.first; });
  for (std::size_t k = 0; k < entries.size(); ++k) ASSERT_EQ(entries[k].second, literal[k]) << k;
}

TEST(ScoreSortTest, TiesFollowTheExchangeSequence) {
  struct Case {
    std::string names;
    std::vector<int> scores;
    std::string order;
  };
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

TEST(ScoreSortTest, MatchesTheLiteralSequenceOnRandomScoresWithManyTies) {
  std::mt19937 random(1507);
  // From all tied, through a few distinct scores, to nearly all distinct; the extremes of the
  // 16-bit range included.
  const int spreads[] = {1, 2, 3, 5, 10, 40, 1000, 65536};
  for (int round = 0; round < 3000; ++round) {
    const int spread = spreads[round % std::size(spreads)];
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 60)(random);
    const int low = spread == 65536 ? -32768 : std::uniform_int_distribution<int>(-40, 40)(random);
    std::uniform_int_distribution<int> score(low, low + spread - 1);
    std::vector<std::int16_t> scores(size);
    for (std::int16_t& s : scores) s = static_cast<std::int16_t>(score(random));
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectSameAsLiteral(scores);
  }
}

TEST(ScoreSortTest, MatchesTheLiteralSequenceOnLargerInputs) {
  std::mt19937 random(2026);
  for (int spread : {2, 7, 50, 3000}) {
    std::uniform_int_distribution<int> score(0, spread - 1);
    std::vector<std::int16_t> scores(2000);
    for (std::int16_t& s : scores) s = static_cast<std::int16_t>(score(random));
    SCOPED_TRACE("spread " + std::to_string(spread));
    ExpectSameAsLiteral(scores);
  }
}

TEST(ScoreSortTest, MatchesTheLiteralSequenceOnOrderedInputs) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> scores;
  };
  std::vector<Case> cases;
  for (std::size_t size : {2u, 3u, 17u, 500u}) {
    std::vector<std::int16_t> rising(size), rising_pairs(size), saw(size);
    for (std::size_t i = 0; i < size; ++i) {
      rising[i] = static_cast<std::int16_t>(i);
      rising_pairs[i] = static_cast<std::int16_t>(i / 2);
      saw[i] = static_cast<std::int16_t>(i % 4);
    }
    std::vector<std::int16_t> falling(rising.rbegin(), rising.rend());
    std::vector<std::int16_t> falling_pairs(rising_pairs.rbegin(), rising_pairs.rend());
    cases.push_back({"sorted", rising});
    cases.push_back({"sorted with ties", rising_pairs});
    cases.push_back({"reversed", falling});
    cases.push_back({"reversed with ties", falling_pairs});
    cases.push_back({"all equal", std::vector<std::int16_t>(size, 0)});
    cases.push_back({"repeating", saw});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.scores.size()) + " entries");
    ExpectSameAsLiteral(c.scores);
  }
}

TEST(ScoreSortTest, EntriesTravelWholeWithTheirScores) {
  struct Entry {
    std::int16_t score;
    std::string name;
  };
  std::vector<Entry> entries = {{5, "A"}, {5, "B"}, {7, "C"}, {-1, "D"}, {5, "E"}};
  ScoreSortBy(entries, [](const Entry& e) { return e.score; });
  std::string names;
  for (const Entry& e : entries) names += e.name + std::to_string(e.score) + " ";
  EXPECT_EQ(names, "C7 B5 A5 E5 D-1 ");
}

}  // namespace
}  // namespace kwazzle
