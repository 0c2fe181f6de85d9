#include "common/door_config.h"

#include "common/exit_codes.h"
#include "common/number_text.h"
#include "common/record_file.h"
#include "common/text_lines.h"

namespace kwazzle {

// The line (from 1) that holds position `pos`, for error messages.
static std::size_t LineNumberAt(std::string_view text, std::size_t pos) {
  std::size_t line = 1;
  for (std::size_t k = FindLineEnd(text, 0).next; k <= pos && k < text.size();
       k = FindLineEnd(text, k).next) {
    ++line;
  }
  return line;
}

static bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string KitLineOf(std::string_view bytes) {
  std::string_view text = TextBeforeCtrlZ(bytes);
  LineSpan span = FindLineEnd(text, 0);
  return std::string(text.substr(0, std::min<std::size_t>(span.end, 255)));
}

IoStatus ParseDoorConfig(std::string_view bytes, const std::string& name, DoorConfig& config,
                         int wanted) {
  std::int16_t* settings[] = {&config.PhraseCount, &config.GuessSeconds, &config.SolvePoints,
                              &config.MaxBonusDiscs, &config.DailyLimit};
  std::string_view text = TextBeforeCtrlZ(bytes);
  std::size_t pos = FindLineEnd(text, 0).next;  // line 1 is the kit's
  for (int i = 0; i < wanted && i < 5; ++i) {
    if (pos >= text.size()) break;  // the file has ended: this and every later setting default
    while (pos < text.size() && IsBlankOrControl(text[pos])) ++pos;
    if (pos >= text.size()) {
      *settings[i] = 0;  // only blanks were left: the number reads as 0
      continue;
    }
    std::size_t start = pos;
    while (pos < text.size() && !IsBlankOrControl(text[pos])) ++pos;
    std::string_view number = text.substr(start, pos - start);
    auto value = ParseNumberText(number);
    if (!value || *value < INT16_MIN || *value > INT16_MAX) {
      return IoFailed(kExitBadNumber, name, "read",
                      "line " + std::to_string(LineNumberAt(text, start)) + " holds \"" +
                          std::string(number) + "\", which is not a number");
    }
    *settings[i] = static_cast<std::int16_t>(*value);
    pos = FindLineEnd(text, pos).next;  // the rest of the line is a remark
  }
  return IoDone();
}

IoStatus ReadDoorConfigText(const std::string& path, std::string& bytes) {
  return ReadRegularFile(path, kConfigReadLimit, bytes);
}

IoStatus ReadDoorConfig(const std::string& path, DoorConfig& config, int wanted) {
  std::string bytes;
  IoStatus status = ReadDoorConfigText(path, bytes);
  if (!status.ok()) return status;
  return ParseDoorConfig(bytes, path, config, wanted);
}

}  // namespace kwazzle
