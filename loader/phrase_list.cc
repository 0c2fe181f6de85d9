#include "loader/phrase_list.h"

#include "common/text_lines.h"

namespace kwazzle {

PhraseList PhraseListOf(std::string_view bytes) { return PhraseList{SplitTextLines(bytes), 0}; }

bool TakeNextPhrase(PhraseList& list, std::string& phrase) {
  while (list.NextLine < list.Lines.size()) {
    const std::string& line = list.Lines[list.NextLine++];
    if (!line.empty()) {
      phrase = line;
      return true;
    }
  }
  return false;
}

std::string RemainingText(const PhraseList& list) {
  std::string text;
  for (std::size_t i = list.NextLine; i < list.Lines.size(); ++i) {
    text += list.Lines[i];
    text += "\r\n";
  }
  return text;
}

}  // namespace kwazzle
