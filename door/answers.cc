// The answers view (menu command A): every solved puzzle with its solver and its phrase.
#include <cstdint>
#include <string>
#include <vector>

#include "common/phrase_record.h"
#include "door/data_files.h"
#include "door/kit/kit.h"
#include "door/show_player_name.h"
#include "door/view_pieces.h"
#include "door/views.h"

namespace kwazzle {
namespace {

void ShowAnswer(std::int32_t number, const PhraseRecord& record) {
  Display(ColorCode(Color::kYellow) + PuzzleNumberColumn(number));
  Display(ColorCode(Color::kCyan) + LetterCountColumn(LetterCount(record)));
  Display("Solved by ");
  ShowPlayerName(record.SolvedBy);
  NewLine();
  DisplayLine(ColorCode(Color::kWhite) + std::string(PhraseText(record)));
  // A phrase of the full 80 characters already ended the line on an 80-column screen.
  if (PhraseLength(record) < kMaxPhraseLength) NewLine();
}

}  // namespace

void ShowAnswers() {
  ShowTitleBox("Kwazzle Answers");
  bool listed = false;
  // Read a block at a time, as the status chart does.
  std::vector<PhraseRecord> block;
  for (std::int32_t number = 1;;) {
    ReadPuzzleBlock(number, block);
    if (block.empty()) break;
    for (const PhraseRecord& record : block) {
      if (record.Solved == 1) {
        listed = true;
        ShowAnswer(number, record);
      }
      ++number;
      if (PagingStepEnds()) return;
    }
  }
  if (listed) {
    PressEnter();
  } else {
    DisplayLine(ColorCode(Color::kRed) + "No Kwazzle solved (yet!)");
  }
}

}  // namespace kwazzle
