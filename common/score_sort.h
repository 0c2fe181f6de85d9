// The ranking of players shared by the door's scoreboard and the score bulletin.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "common/user_record.h"

namespace kwazzle {

// The ranking is defined by exactly this exchange sequence: for i from 1 to N-1, for j from i
// to N, exchange entries i and j when entry i's score is below entry j's. Highest score first;
// equal scores are never exchanged directly, so ties end in the order this sequence gives,
// which is in general not file order (A 5, B 5, C 7 ends C 7, B 5, A 5). The door and the
// bulletin must list ties alike, so neither may use another sort.
//
// Run as written the sequence is quadratic; ScoreSortOrder yields the very same permutation in
// O(N log N) time and O(N) memory, whatever the input (sorted, reversed, all equal or not):
// see score_sort.cc for why the two agree.

// The ranking as positions: element k of the result is the index in `scores` of the entry the
// exchange sequence leaves at place k.
std::vector<std::uint32_t> ScoreSortOrder(std::span<const std::int16_t> scores);

// Puts `entries` in the order of the exchange sequence on their `score_of` values. Each entry
// is moved about once, in place (the permutation is followed cycle by cycle).
template <typename Entry, typename ScoreOf>
void ScoreSortBy(std::vector<Entry>& entries, ScoreOf score_of) {
  std::vector<std::int16_t> scores;
  scores.reserve(entries.size());
  for (const Entry& entry : entries) scores.push_back(score_of(entry));
  std::vector<std::uint32_t> order = ScoreSortOrder(scores);
  // Place k takes the entry at order[k]; a place done is marked by order[k] == k.
  for (std::uint32_t k = 0; k < order.size(); ++k) {
    if (order[k] == k) continue;
    Entry held = std::move(entries[k]);
    std::uint32_t place = k;
    for (;;) {
      const std::uint32_t from = order[place];
      order[place] = place;
      if (from == k) {
        entries[place] = std::move(held);
        break;
      }
      entries[place] = std::move(entries[from]);
      place = from;
    }
  }
}

inline void ScoreSort(std::vector<UserRecord>& players) {
  ScoreSortBy(players, [](const UserRecord& r) { return r.Score; });
}

}  // namespace kwazzle
