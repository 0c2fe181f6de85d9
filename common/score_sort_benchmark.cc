// How the exchange sort of the scoreboard and the bulletin grows with the number of players.
// The sort is quadratic by design (its exchange sequence fixes the order of ties), so this
// shows where a board with thousands of players stands.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/score_sort.h"

namespace kwazzle {
namespace {

std::vector<UserRecord> RandomPlayers(std::size_t count) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> score(-50, 3000);
  std::vector<UserRecord> players(count, FreshUserRecord("PLAYER"));
  for (UserRecord& p : players) p.Score = static_cast<std::int16_t>(score(random));
  return players;
}

// Whole records, as the bulletin writer sorts them.
void BM_ScoreSortRecords(benchmark::State& state) {
  const auto players = RandomPlayers(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto sorted = players;
    ScoreSort(sorted);
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScoreSortRecords)->Arg(200)->Arg(2000)->Arg(10000)->Complexity();

// Score and position only, as the door's scoreboard sorts them.
void BM_ScoreSortEntries(benchmark::State& state) {
  const auto players = RandomPlayers(static_cast<std::size_t>(state.range(0)));
  struct Entry {
    std::int16_t Score;
    std::size_t Index;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < players.size(); ++i) entries.push_back({players[i].Score, i});
  for (auto _ : state) {
    auto sorted = entries;
    ScoreSortBy(sorted, [](const Entry& e) { return e.Score; });
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScoreSortEntries)->Arg(200)->Arg(2000)->Arg(10000)->Complexity();

}  // namespace
}  // namespace kwazzle

BENCHMARK_MAIN();
