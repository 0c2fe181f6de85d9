// Puzzle play: one attempt of the caller at the puzzle in Door.Phrase, turn by turn.
#pragma once

#include <cstdint>

namespace kwazzle {

// One attempt at puzzle `number`. First takes the puzzle for play (re-read under a lock,
// still unsolved and unlocked, written back with the play lock set); when another node got
// there first it shows the locked message and returns false with nothing changed. Otherwise
// marks the puzzle tried today, runs the turns, writes the record back unlocked, writes the
// caller's record back to USERS.DAT and returns true.
bool PlayPuzzle(std::int16_t number);

// Shows the phrase with every hidden position as "_", wrapped at words within 38 characters,
// followed by an empty line; first reveals every position that is not a letter or digit.
void ShowPhrase();

// Applies one key to the phrase: uncovers, reports and scores. True when the attempt is over
// (a wrong or used-up key, or the solve).
bool EvaluateGuess(std::uint8_t key);

}  // namespace kwazzle
