// The benchmark's fixtures: door folders with a given number of players and puzzles, and
// phrase lists of a given length, written once and copied for every run.
#pragma once

#include <cstddef>
#include <string>

namespace kwazzle::bench {

// The caller every benchmark visit is made by: the last record of USERS.DAT, so finding him
// reads the whole file.
inline constexpr const char* kBenchCaller = "BENCH CALLER";
// The phrase of every puzzle of a turns board: 36 letters and digits, each found by one key.
inline constexpr const char* kTurnsPhrase = "ABCDEFGHIJ KLMNOPQRST UVWXYZ0123 456789";

enum class PuzzleKind {
  kMixed,       // varied phrases, every third one solved, some letters uncovered
  kTurnPhrase,  // kTurnsPhrase, unsolved, nothing uncovered
  kAllSolved,   // solved, so the phrase loader refills every one
};

struct BoardShape {
  std::size_t players = 1000;  // USERS.DAT records, the caller last
  std::size_t puzzles = 80;    // WORDS.DAT records
  PuzzleKind kind = PuzzleKind::kMixed;
};

// Writes PCBOARD.SYS (the caller, no colour, 60 minutes, node 1), KWAZZLE.CNF (80 puzzles in
// play, the other settings at their defaults), USERS.DAT and WORDS.DAT into `folder`, which
// must exist. Scores have many ties: a fifth are 0, the rest spread over 1 to 2000.
void WriteBoard(const std::string& folder, const BoardShape& shape);

// A phrase list of `lines` lines of up to 60 characters, CR LF ended.
void WritePhraseList(const std::string& path, std::size_t lines);

}  // namespace kwazzle::bench
