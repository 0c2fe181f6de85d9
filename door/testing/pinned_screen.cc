#include "door/testing/pinned_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "testing/temp_dir.h"

namespace kwazzle::door_test {
namespace {

constexpr std::string_view kColorLetters = "krgybmcwKRGYBMCW";

bool IsBlank(char32_t c) { return c == U' ' || c == 0xA0; }

// One layer: a frame around one character a cell; empty when every cell shows blank or
// `usual` (the gray of plain text, in the colour layer).
std::string Layer(const TerminalScreen& screen, std::string_view title, char usual,
                  const std::function<char(const ScreenCell&)>& letter) {
  std::string rows;
  bool needed = false;
  for (int row = 0; row < screen.rows(); ++row) {
    rows += '|';
    for (int col = 0; col < screen.cols(); ++col) {
      const char c = letter(screen.Cell(row, col));
      needed = needed || (c != ' ' && c != usual);
      rows += c;
    }
    rows += "|\n";
  }
  if (!needed) return "";
  const std::string edge = "+" + std::string(static_cast<std::size_t>(screen.cols()), '-') + "+\n";
  return std::string(title) + "\n" + edge + rows + edge;
}

std::string TextLayer(const TerminalScreen& screen) {
  const std::string edge = "+" + std::string(static_cast<std::size_t>(screen.cols()), '-') + "+\n";
  std::string text = edge;
  for (int row = 0; row < screen.rows(); ++row) {
    std::string line = screen.Row(row);
    // Row() trims the trailing blanks; the frame shows the width, so put them back.
    std::size_t glyphs = 0;
    for (unsigned char c : line) glyphs += (c & 0xC0) != 0x80;
    line.append(static_cast<std::size_t>(screen.cols()) - glyphs, ' ');
    text += "|" + line + "|\n";
  }
  return text + edge;
}

}  // namespace

std::string ScreenPicture(const TerminalScreen& screen) {
  const ScreenPos cursor = screen.Cursor();
  std::string picture = std::to_string(screen.cols()) + "x" + std::to_string(screen.rows()) +
                        " screen, cursor at row " + std::to_string(cursor.row + 1) + " column " +
                        std::to_string(cursor.col + 1) + "\n";
  picture += TextLayer(screen);
  picture +=
      Layer(screen, "colours (k r g y b m c w, upper case bright)", 'w', [](const ScreenCell& c) {
        return IsBlank(c.ch) ? ' ' : kColorLetters[static_cast<std::size_t>(c.fg & 15)];
      });
  picture += Layer(screen, "backgrounds", ' ', [](const ScreenCell& c) {
    return c.bg == kScreenBlack ? ' ' : kColorLetters[static_cast<std::size_t>(c.bg & 7)];
  });
  picture +=
      Layer(screen, "attributes (b blink, u underline, r reverse)", ' ', [](const ScreenCell& c) {
        if (c.blink) return 'b';
        if (c.underline) return 'u';
        if (c.reverse) return 'r';
        return ' ';
      });
  return picture;
}

void ExpectPinnedScreen(const std::string& picture, std::string_view path) {
  const std::string file = path.starts_with('/') ? std::string(path) : testing::SourcePath(path);
  bool exists = false;
  const std::string expected = testing::ReadBytes(file, &exists);
  const char* update = std::getenv(kUpdateScreensVariable);
  if (update != nullptr && std::string_view(update) == "1") {
    if (!exists || expected != picture) testing::WriteBytes(file, picture);
    return;
  }
  if (!exists) {
    ADD_FAILURE() << "no pinned screen " << path << " yet; this screen is:\n"
                  << picture << "(tools/update-screens.sh writes it)";
    return;
  }
  EXPECT_EQ(picture, expected) << "the screen differs from " << path
                               << " (after a wanted change: tools/update-screens.sh)";
}

}  // namespace kwazzle::door_test
