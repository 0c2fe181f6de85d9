// How the ranking of the scoreboard and the bulletin grows with the number of players: whole
// records (as the bulletin sorts them), small entries (as the scoreboard does), the input
// shapes that are hardest for it, and the exchange sequence run as written for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "common/score_sort.h"

namespace kwazzle {
namespace {

constexpr int kSizes[] = {1000, 10000, 100000, 1000000};

// Scores as boards have them: many players on 0, the rest spread with many ties.
std::vector<std::int16_t> RandomScores(std::size_t count) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> score(1, 2000);
  std::vector<std::int16_t> scores(count);
  for (std::int16_t& s : scores)
    s = static_cast<std::int16_t>(random() % 5 == 0 ? 0 : score(random));
  return scores;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);
}

void BM_ScoreSortRecords(benchmark::State& state) {
  const auto scores = RandomScores(static_cast<std::size_t>(state.range(0)));
  std::vector<UserRecord> players(scores.size(), FreshUserRecord("PLAYER"));
  for (std::size_t i = 0; i < scores.size(); ++i) players[i].Score = scores[i];
  for (auto _ : state) {
    auto sorted = players;
    ScoreSort(sorted);
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScoreSortRecords)->Apply(Sizes);

void BM_ScoreSortEntries(benchmark::State& state) {
  const auto scores = RandomScores(static_cast<std::size_t>(state.range(0)));
  struct Entry {
    std::int16_t Score;
    std::size_t Index;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < scores.size(); ++i) entries.push_back({scores[i], i});
  for (auto _ : state) {
    auto sorted = entries;
    ScoreSortBy(sorted, [](const Entry& e) { return e.Score; });
    benchmark::DoNotOptimize(sorted.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScoreSortEntries)->Apply(Sizes);

// Rising scores make every pass of the exchange sequence move all the rest; all equal makes
// one group of every player.
void BM_ScoreSortOrderShapes(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(1));
  std::vector<std::int16_t> scores(n, 0);
  if (state.range(0) == 1) {
    for (std::size_t i = 0; i < n; ++i) scores[i] = static_cast<std::int16_t>(i % 30000);
  }
  state.SetLabel(state.range(0) == 1 ? "rising" : "all equal");
  for (auto _ : state) benchmark::DoNotOptimize(ScoreSortOrder(scores).data());
}
BENCHMARK(BM_ScoreSortOrderShapes)
    ->ArgsProduct({{0, 1}, {100000, 1000000}})
    ->Unit(benchmark::kMillisecond);

// The exchange sequence exactly as the ranking is defined, quadratic.
void BM_ExchangeSequenceAsWritten(benchmark::State& state) {
  const auto scores = RandomScores(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::int16_t> s = scores;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[i] < s[j]) std::swap(s[i], s[j]);
      }
    }
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_ExchangeSequenceAsWritten)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kwazzle

BENCHMARK_MAIN();
