#include "common/text_lines.h"

namespace kwazzle {

std::string_view TextBeforeCtrlZ(std::string_view bytes) {
  auto z = bytes.find(kCtrlZ);
  return z == std::string_view::npos ? bytes : bytes.substr(0, z);
}

LineSpan FindLineEnd(std::string_view text, std::size_t pos) {
  std::size_t i = pos;
  while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
  if (i >= text.size()) return {text.size(), text.size()};
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return {i, i + 2};
  return {i, i + 1};
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::string_view text = TextBeforeCtrlZ(bytes);
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    LineSpan span = FindLineEnd(text, pos);
    lines.emplace_back(text.substr(pos, span.end - pos));
    pos = span.next;
  }
  return lines;
}

}  // namespace kwazzle
