// Puzzle choice: whether the caller may play a puzzle now, the bonus-disc offer, the daily
// limit, and the "next available" scan. Play itself is in puzzle_play.
#pragma once

#include <cstdint>

namespace kwazzle {

// Reads puzzle `number` into Door.Phrase and says whether the caller may play it now. Verbose:
// every refusal is explained (invalid number, missing record, solved with its answer, locked,
// already played) and an already played puzzle may be bought back with a bonus disc. Quiet:
// no output, true exactly when the record exists, is unsolved, unlocked and not tried today.
bool CanPlay(std::int16_t number, bool verbose);

// Offers one of the caller's bonus discs for `number`; Enter alone or Y means yes. True when a
// disc is (or already was) spent on this puzzle.
bool OfferBonusDisc(std::int16_t number);

// The whole path from a chosen number to play and back. A puzzle that another node takes
// between the choice and the start of play is refused as locked, and the caller gets back
// everything the choice cost (the daily-limit count, a spent disc).
void TryPuzzle(std::int16_t number);

// Tries the first playable puzzle after Door.CurrentPuzzle, moving the cursor to it; never
// wraps around to lower numbers.
void PlayNextAvailable();

}  // namespace kwazzle
