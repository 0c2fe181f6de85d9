// The door configuration file: line 1 belongs to the door kit, lines 2 to 6 hold the five game
// settings, each read by the number rule (blanks and line ends skipped before it, a remark
// allowed after it on the same line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/io_status.h"

namespace kwazzle {

inline constexpr const char* kDefaultConfigName = "KWAZZLE.CNF";

struct DoorConfig {
  std::int16_t PhraseCount = 80;
  std::int16_t GuessSeconds = 10;
  std::int16_t SolvePoints = 5;
  std::int16_t MaxBonusDiscs = 5;
  std::int16_t DailyLimit = 0;
};

// Fill the first `wanted` settings (1 to 5, in file order) from the file's text; settings the
// text does not reach keep the values `config` holds. A number text that breaks the rule, or
// whose value does not fit in 16 bits, is an invalid numeric format (106) naming the line.
IoStatus ParseDoorConfig(std::string_view bytes, const std::string& name, DoorConfig& config,
                         int wanted = 5);

// The most of the file that is read: far more than six settings and their remarks need. The
// rest is not read, as if the file ended there.
inline constexpr std::size_t kConfigReadLimit = 64 * 1024;

// The file's text (at most kConfigReadLimit bytes). It must be a regular file: a FIFO or a
// device (/dev/zero) is refused (5, "not a regular file") without waiting on it; a file that
// cannot be opened gives its DOS error number.
IoStatus ReadDoorConfigText(const std::string& path, std::string& bytes);

// Read the file at `path` (ReadDoorConfigText) and parse it as above.
IoStatus ReadDoorConfig(const std::string& path, DoorConfig& config, int wanted = 5);

// Line 1, the door kit's line (up to 255 characters).
std::string KitLineOf(std::string_view bytes);

}  // namespace kwazzle
