// The ranking of players shared by the door's scoreboard and the score bulletin.
#pragma once

#include <utility>
#include <vector>

#include "common/user_record.h"

namespace kwazzle {

// Highest score first, by exactly this exchange sequence: for i from 1 to N-1, for j from i to
// N, exchange entries i and j when entry i's score is below entry j's. Equal scores are never
// exchanged directly, so ties end in the order this sequence gives, which is in general not
// file order (A 5, B 5, C 7 ends C 7, B 5, A 5). The door and the bulletin must list ties
// alike, so neither may use another sort.
template <typename Entry, typename ScoreOf>
void ScoreSortBy(std::vector<Entry>& entries, ScoreOf score_of) {
  for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (score_of(entries[i]) < score_of(entries[j])) std::swap(entries[i], entries[j]);
    }
  }
}

inline void ScoreSort(std::vector<UserRecord>& players) {
  ScoreSortBy(players, [](const UserRecord& r) { return r.Score; });
}

}  // namespace kwazzle
