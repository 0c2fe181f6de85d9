// Title box, column texts and counts of the views.
#include "door/view_pieces.h"

#include "common/box_chars.h"
#include "common/set80.h"
#include "door/door_state.h"
#include "door/kit/kit.h"

namespace kwazzle {

std::array<std::string, 3> TitleBoxLines(std::string_view title) {
  std::string bars(title.size() + 2, kBoxHorizontal);
  return {kBoxTopLeft + bars + kBoxTopRight,
          std::string(1, kBoxVertical) + " " + std::string(title) + " " + kBoxVertical,
          kBoxBottomLeft + bars + kBoxBottomRight};
}

void ShowTitleBox(std::string_view title) {
  std::array<std::string, 3> lines = TitleBoxLines(title);
  ClearScreen();
  DisplayLine(ColorCode(Color::kCyan) + lines[0]);
  DisplayLine(lines[1]);
  DisplayLine(lines[2]);
  NewLine();
}

std::string PaddedNumber(int value, int width) {
  std::string text = IntToText(value);
  if (text.size() < static_cast<std::size_t>(width)) text.append(width - text.size(), ' ');
  return text;
}

std::string PuzzleNumberColumn(int number) { return "Kwazzle #" + PaddedNumber(number, 5); }

std::string LetterCountColumn(int letters) {
  std::string digits = IntToText(letters);
  std::size_t pad = digits.size() < 5 ? 5 - digits.size() : 0;
  return digits + " letters" + std::string(pad, ' ');
}

std::string GuessedColumn(int guessed) {
  std::string digits = IntToText(guessed);
  std::size_t pad = digits.size() < 6 ? 6 - digits.size() : 0;
  return "(" + digits + " guessed)" + std::string(pad, ' ');
}

int LetterCount(const PhraseRecord& record) {
  int letters = 0;
  for (char c : PhraseText(record)) {
    if (c != ' ') ++letters;
  }
  return letters;
}

int GuessedCount(const PhraseRecord& record) {
  int guessed = 0;
  std::size_t length = PhraseLength(record);
  for (std::size_t p = 1; p <= length; ++p) {
    if (PhraseCharAt(record, p) != ' ' && Set80Has(record.RevealedSet, static_cast<int>(p))) {
      ++guessed;
    }
  }
  return guessed;
}

bool CallerTriedToday(int number) { return Set80Has(Door.CallerRecord.TriedToday, number); }

}  // namespace kwazzle
