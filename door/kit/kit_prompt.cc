// The kit's prompts: MorePrompt with its answer rules and its erased line, and PressEnter.
#include "door/kit/kit.h"
#include "door/kit/kit_internal.h"

namespace kwazzle {
namespace {

constexpr int kMoreAnswerLength = 255;

bool IsSeparator(char c) { return c == ' ' || c == ';' || c == ','; }

void TrimBlanks(std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text.erase(0, first);
  text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

// Upper case, blanks trimmed, the separator run after the first word made one blank, and a
// trailing " NS" / ";NS" (the non-stop suffix) cut.
std::string NormaliseMoreAnswer(std::string answer) {
  for (char& c : answer) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  TrimBlanks(answer);
  std::size_t word_end = 0;
  while (word_end < answer.size() && !IsSeparator(answer[word_end])) ++word_end;
  if (word_end < answer.size()) {
    std::size_t next = word_end;
    while (next < answer.size() && IsSeparator(answer[next])) ++next;
    answer.replace(word_end, next - word_end, next < answer.size() ? " " : "");
  }
  if (answer.size() > 3) {
    std::string_view tail = std::string_view(answer).substr(answer.size() - 3);
    if (tail == " NS" || tail == ";NS") answer.erase(answer.size() - 3);
  }
  TrimBlanks(answer);
  return answer;
}

std::string MorePrompt(std::string_view prompt, std::string_view default_text) {
  Display(ColorCode(Color::kYellow) + std::string(prompt) + " " + ColorCode(Color::kGreen) +
          std::string(default_text));
  std::string typed;
  InputLine(typed, kMoreAnswerLength);
  std::string answer = NormaliseMoreAnswer(typed);
  if (Kit.ColorCapable) {
    SendToCaller("\r\x1b[K");
  } else {
    SendToCaller("\r" + std::string(prompt.size() + 1 + default_text.size() + typed.size(), ' ') +
                 "\r");
  }
  DefaultColor();
  Kit.LinesSincePause = 1;
  Kit.InputText = answer;
  return answer;
}

void PressEnter() {
  NewLine();
  MorePrompt("Press (Enter) to continue:", "");
}

}  // namespace kwazzle
