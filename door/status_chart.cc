// The status chart (menu command C): every record of WORDS.DAT with its letter count and its
// solver, or its guessed count and whether the caller tried it today.
#include <cstdint>
#include <vector>

#include "common/phrase_record.h"
#include "door/data_files.h"
#include "door/kit/kit.h"
#include "door/show_player_name.h"
#include "door/view_pieces.h"
#include "door/views.h"

namespace kwazzle {
namespace {

void ShowPuzzleLine(std::int32_t number, const PhraseRecord& record) {
  Display(ColorCode(Color::kYellow) + PuzzleNumberColumn(number));
  Display(ColorCode(Color::kCyan) + LetterCountColumn(LetterCount(record)));
  if (record.Solved == 1) {
    Display("Solved! by ");
    ShowPlayerName(record.SolvedBy);
  } else {
    DefaultColor();
    Display(GuessedColumn(GuessedCount(record)));
    if (CallerTriedToday(number)) {
      Display(ColorCode(Color::kRed) + " Already tried today.");
    } else {
      Display(ColorCode(Color::kGreen) + " Haven't played today.");
    }
  }
  NewLine();
}

}  // namespace

void ShowStatusChart() {
  ShowTitleBox("Kwazzle Status chart");
  // Every record the file holds is listed, whatever PhraseCount says. The records are read a
  // block at a time, each block afresh, so what other nodes wrote before it is seen.
  std::vector<PhraseRecord> block;
  for (std::int32_t number = 1;;) {
    ReadPuzzleBlock(number, block);
    if (block.empty()) break;
    for (const PhraseRecord& record : block) {
      ShowPuzzleLine(number++, record);
      if (PagingStepEnds()) return;
    }
  }
  PressEnter();
}

}  // namespace kwazzle
