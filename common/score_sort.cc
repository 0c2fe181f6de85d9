// The exchange sequence's permutation, computed without running the sequence.
//
// Why this gives the same order. Pass i of the sequence (places i..N-1, counted from 0) moves
// only a chain: entry i, then every later entry whose score is above all before it. Each chain
// entry moves to the place of the next one, the last (the first top score of the rest) to
// place i; nothing else moves.
//
// Fix one score v and call the other entries high (above v) or low (below v). Read only the
// high and tied entries of places i..N-1, in place order. The chain's low entries all come
// before the first of these and only move among low places or onto that first place, so one
// pass does exactly this to the reading (high entries told apart only from tied ones):
//   - it starts with a high entry: that first high drops out (a high entry is placed at i,
//     a low one takes the first place);
//   - it starts with a tied entry x and a high one follows: x moves to the place of the first
//     high entry after it, and one high entry drops out (placed at i);
//   - only tied entries are left: the first one is placed at i.
// So once every high entry is placed, the tied entries are placed in the order they then
// stand in, and that order depends only on the file order of the high and tied entries: take
// R = the tied entries before the first high one; for each high entry in file order, rotate R
// by one (its first entry to its end) unless R is empty, then append the tied entries up to
// the next high one. Low entries and the exact high scores play no part.
//
// Rotating R once per high entry would cost O(N) per score again, so each score's order is
// built backwards instead: with t high entries after the last tied entry x, R before those t
// rotations ended in x, so x's final rank among the places still free is (start - t - 1)
// mod (places free), and the next free place after x's becomes the start for the entry
// before it. Counts of high entries come from a Fenwick tree over file positions (scores are
// visited highest first), ranks from a second one over the places of the group: O(N log N) in
// all, whatever the input, with at most seven arrays of N 32-bit numbers (28 bytes an entry).
#include "common/score_sort.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace kwazzle {
namespace {

// Counts over positions 0..size-1: add one at a position, count the marked positions below one.
class CountTree {
 public:
  // All positions 0..size-1 unmarked (`all_marked` false) or marked, in O(size).
  void Reset(std::size_t size, bool all_marked) {
    tree_.assign(size + 1, 0);
    if (all_marked) {
      for (std::size_t i = 1; i <= size; ++i) tree_[i] = static_cast<std::uint32_t>(i & (~i + 1));
    }
    top_ = 1;
    while (top_ * 2 <= size) top_ *= 2;
  }
  void Add(std::size_t position, std::int32_t delta) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) {
      tree_[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(tree_[i]) + delta);
    }
  }
  // Marked positions below `position`.
  std::uint32_t CountBelow(std::size_t position) const {
    std::uint32_t count = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
  }
  // The marked position with `rank` marked positions below it (rank < number marked).
  std::size_t FindRank(std::uint32_t rank) const {
    std::size_t at = 0;
    for (std::size_t step = top_; step > 0; step /= 2) {
      if (at + step < tree_.size() && tree_[at + step] <= rank) {
        at += step;
        rank -= tree_[at];
      }
    }
    return at;  // tree index `at` + 1 is the position's index, so the position is `at`
  }

 private:
  std::vector<std::uint32_t> tree_;
  std::size_t top_ = 1;
};

}  // namespace

std::vector<std::uint32_t> ScoreSortOrder(std::span<const std::int16_t> scores) {
  const std::size_t n = scores.size();
  if (n > UINT32_MAX) throw std::length_error("too many entries to rank");

  // Positions grouped by score, highest score first, file order within a score: counted out
  // over the scores' range when that is no wider than the input, sorted otherwise.
  std::vector<std::uint32_t> by_score(n);
  std::vector<std::uint32_t> group_end;  // where each group ends in by_score, in group order
  if (n > 0) {
    const auto [low, high_score] = std::minmax_element(scores.begin(), scores.end());
    const std::size_t range = static_cast<std::size_t>(*high_score - *low) + 1;
    if (range <= n) {
      auto key = [top = *high_score](std::int16_t s) { return static_cast<std::size_t>(top - s); };
      std::vector<std::uint32_t> next(range + 1, 0);
      for (std::int16_t score : scores) ++next[key(score) + 1];
      for (std::size_t k = 0; k < range; ++k) next[k + 1] += next[k];
      for (std::size_t k = 1; k <= range; ++k) {
        if (next[k] != next[k - 1]) group_end.push_back(next[k]);
      }
      for (std::size_t p = 0; p < n; ++p) {
        by_score[next[key(scores[p])]++] = static_cast<std::uint32_t>(p);
      }
    } else {
      std::iota(by_score.begin(), by_score.end(), 0u);
      std::sort(by_score.begin(), by_score.end(), [&](std::uint32_t a, std::uint32_t b) {
        return scores[a] != scores[b] ? scores[a] > scores[b] : a < b;
      });
      for (std::size_t k = 1; k <= n; ++k) {
        if (k == n || scores[by_score[k]] != scores[by_score[k - 1]]) {
          group_end.push_back(static_cast<std::uint32_t>(k));
        }
      }
    }
  }

  std::vector<std::uint32_t> order(n);
  std::vector<std::uint32_t> high_after(n);  // per tied entry: high entries before the next tie
  CountTree high;                            // positions of the entries already placed
  high.Reset(n, false);
  CountTree free_places;  // the group's places not yet given out
  std::uint32_t placed = 0;
  for (const std::uint32_t end : group_end) {
    const std::uint32_t first = placed;
    const std::uint32_t size = end - first;
    const std::uint32_t* group = by_score.data() + first;
    if (size == 1 || placed == 0) {
      // A single entry, or no higher score at all: file order.
      for (std::uint32_t j = 0; j < size; ++j) order[first + j] = group[j];
    } else {
      std::uint32_t below = high.CountBelow(group[0]);
      for (std::uint32_t j = 0; j < size; ++j) {
        const std::uint32_t next_below = j + 1 < size ? high.CountBelow(group[j + 1]) : placed;
        high_after[j] = next_below - below;
        below = next_below;
      }
      free_places.Reset(size, true);
      std::uint64_t start = 0;  // rank, among the free places, of R's first entry
      for (std::uint32_t count = size; count > 0; --count) {
        const std::uint32_t j = count - 1;
        const std::uint64_t turn = high_after[j] % count;
        const auto rank = static_cast<std::uint32_t>((start + 2 * count - turn - 1) % count);
        const std::size_t place = free_places.FindRank(rank);
        order[first + place] = group[j];
        free_places.Add(place, -1);
        start = count > 1 ? rank % (count - 1) : 0;
      }
    }
    for (std::uint32_t j = 0; j < size; ++j) high.Add(group[j], 1);
    placed += size;
  }
  return order;
}

}  // namespace kwazzle
