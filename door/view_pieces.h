// The pieces the three views build their lines from: the boxed title, the column texts of a
// puzzle line, the letter and guessed counts, and the paging step between entries.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/phrase_record.h"
#include "common/user_record.h"

namespace kwazzle {

// The three lines of a title box in code page 437 line characters, for title text `title`:
// top corner, title length + 2 bars, corner; bar, blank, title, blank, bar; the bottom likewise.
std::array<std::string, 3> TitleBoxLines(std::string_view title);
// ClearScreen, the box lines in cyan (only the first carries the colour code), an empty line.
void ShowTitleBox(std::string_view title);

// IntToText(value) followed by blanks up to `width` characters (none when it is wider).
std::string PaddedNumber(int value, int width);
// "Kwazzle #" and the puzzle number in a column of five.
std::string PuzzleNumberColumn(int number);
// The letter count, " letters", then 5 - digits blanks.
std::string LetterCountColumn(int letters);
// "(", the guessed count, " guessed)", then 6 - digits blanks.
std::string GuessedColumn(int guessed);

// The phrase's length less its blanks (punctuation counts as letters).
int LetterCount(const PhraseRecord& record);
// Positions 1..length in RevealedSet that do not hold a blank.
int GuessedCount(const PhraseRecord& record);

// Whether the caller tried puzzle `number` today. Puzzles above 80 have no place in
// TriedToday, and play never reaches them, so they always read as not tried.
bool CallerTriedToday(int number);

// The step after each listed entry: MoreCheck unless NonStop is set; true when the view must
// end at once (StopListing), without its closing PressEnter.
bool PagingStepEnds();

// The scoreboard from its list of players on: "No scores (yet)." for none, otherwise every
// player ranked by ScoreSort with the paging step after each; then the closing PressEnter
// (not when the caller stopped the listing).
void ListScores(const std::vector<UserRecord>& players);

}  // namespace kwazzle
