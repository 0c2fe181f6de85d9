// The views' paging: the More prompt when a page is full, and the step after each entry.
#include <string>

#include "door/door_state.h"
#include "door/kit/kit.h"
#include "door/view_pieces.h"
#include "door/views.h"

namespace kwazzle {
namespace {

constexpr std::int16_t kPageLines = 22;

char UpperAt(const std::string& text, std::size_t index) {
  if (index >= text.size()) return '\0';
  char c = text[index];
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void MoreCheck() {
  // A count of 0 or below (wrapped, or never set) pauses too, like a full page.
  if (Kit.LinesSincePause >= 1 && Kit.LinesSincePause <= kPageLines) return;
  MorePrompt("More? (Y/N/NS) ", "");
  // A blank answer arrives empty and means Y.
  std::string answer = Kit.InputText.empty() ? std::string(1, 'Y') : Kit.InputText;
  TrimLeft(answer);
  char first = UpperAt(answer, 0);
  char second = UpperAt(answer, 1);
  Door.NonStop = (first == 'N' && second == 'S') || first == 'C';
  if (first == 'N' && second != 'S') Door.StopListing = true;
  // The caller must leave (the prompt's input ended for it): the listing ends as after any
  // other input, instead of running on to a line nobody reads.
  if (Kit.ExitRequested) Door.StopListing = true;
}

bool PagingStepEnds() {
  if (!Door.NonStop) MoreCheck();
  return Door.StopListing;
}

}  // namespace kwazzle
