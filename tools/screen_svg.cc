#include "tools/screen_svg.h"

#include <array>
#include <cstdio>
#include <optional>

#include "common/cp437.h"

namespace kwazzle::tools {
namespace {

using door_test::ScreenCell;
using door_test::TerminalScreen;

constexpr int kBaseline = 12;  // from the top of a cell
constexpr int kFontSize = 15;  // a common monospace glyph is then about 9 pixels wide

// The VGA text colours, in ANSI order.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
    "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF",
};

// A block character: the part of the cell it fills and how much of its colour shows.
struct Block {
  double x, y, width, height;  // as parts of the cell, 0 to 1
  double opacity;
};

std::optional<Block> BlockOf(char32_t c) {
  switch (c) {
    case U'█': return Block{0, 0, 1, 1, 1};
    case U'▄': return Block{0, 0.5, 1, 0.5, 1};
    case U'▀': return Block{0, 0, 1, 0.5, 1};
    case U'▌': return Block{0, 0, 0.5, 1, 1};
    case U'▐': return Block{0.5, 0, 0.5, 1, 1};
    case U'░': return Block{0, 0, 1, 1, 0.25};
    case U'▒': return Block{0, 0, 1, 1, 0.5};
    case U'▓': return Block{0, 0, 1, 1, 0.75};
    default: return std::nullopt;
  }
}

// A line character: its arms to the left, right, up and down; 1 single, 2 double.
struct Arms {
  int left, right, up, down;
};

std::optional<Arms> ArmsOf(char32_t c) {
  struct Entry {
    char32_t c;
    Arms arms;
  };
  static constexpr Entry kLines[] = {
      {U'─', {1, 1, 0, 0}}, {U'│', {0, 0, 1, 1}}, {U'┌', {0, 1, 0, 1}}, {U'┐', {1, 0, 0, 1}},
      {U'└', {0, 1, 1, 0}}, {U'┘', {1, 0, 1, 0}}, {U'├', {0, 1, 1, 1}}, {U'┤', {1, 0, 1, 1}},
      {U'┬', {1, 1, 0, 1}}, {U'┴', {1, 1, 1, 0}}, {U'┼', {1, 1, 1, 1}}, {U'═', {2, 2, 0, 0}},
      {U'║', {0, 0, 2, 2}}, {U'╒', {0, 2, 0, 1}}, {U'╓', {0, 1, 0, 2}}, {U'╔', {0, 2, 0, 2}},
      {U'╕', {2, 0, 0, 1}}, {U'╖', {1, 0, 0, 2}}, {U'╗', {2, 0, 0, 2}}, {U'╘', {0, 2, 1, 0}},
      {U'╙', {0, 1, 2, 0}}, {U'╚', {0, 2, 2, 0}}, {U'╛', {2, 0, 1, 0}}, {U'╜', {1, 0, 2, 0}},
      {U'╝', {2, 0, 2, 0}}, {U'╞', {0, 2, 1, 1}}, {U'╟', {0, 1, 2, 2}}, {U'╠', {0, 2, 2, 2}},
      {U'╡', {2, 0, 1, 1}}, {U'╢', {1, 0, 2, 2}}, {U'╣', {2, 0, 2, 2}}, {U'╤', {2, 2, 0, 1}},
      {U'╥', {1, 1, 0, 2}}, {U'╦', {2, 2, 0, 2}}, {U'╧', {2, 2, 1, 0}}, {U'╨', {1, 1, 2, 0}},
      {U'╩', {2, 2, 2, 0}}, {U'╪', {2, 2, 1, 1}}, {U'╫', {1, 1, 2, 2}}, {U'╬', {2, 2, 2, 2}},
  };
  for (const Entry& entry : kLines) {
    if (entry.c == c) return entry.arms;
  }
  return std::nullopt;
}

bool IsBlank(char32_t c) { return c == U' ' || c == 0 || c == 0xA0; }

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

void AppendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case U'&': out += "&amp;"; return;
    case U'<': out += "&lt;"; return;
    case U'>': out += "&gt;"; return;
    default: break;
  }
  if (c < 0x20) c = U'?';  // control glyphs never reach the screen; keep the XML valid
  AppendUtf8(out, c);
}

std::string Rect(double x, double y, double width, double height, int colour, double opacity = 1) {
  std::string rect = "<rect x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" width=\"" +
                     Number(width) + "\" height=\"" + Number(height) + "\" fill=\"" +
                     ScreenColour(colour) + "\"";
  if (opacity < 1) rect += " fill-opacity=\"" + Number(opacity) + "\"";
  return rect + "/>\n";
}

// The path of a line character's arms, from the cell's middle to its edges; a double arm is
// two strokes two pixels either side of the middle.
std::string ArmsPath(const Arms& arms, int x, int y) {
  const double cx = x + kCellWidth / 2.0;
  const double cy = y + kCellHeight / 2.0;
  std::string d;
  const auto horizontal = [&](int kind, double to) {
    if (kind == 1) d += "M" + Number(cx) + " " + Number(cy) + "H" + Number(to);
    if (kind == 2) {
      for (double off : {-2.0, 2.0})
        d += "M" + Number(cx) + " " + Number(cy + off) + "H" + Number(to);
    }
  };
  const auto vertical = [&](int kind, double to) {
    if (kind == 1) d += "M" + Number(cx) + " " + Number(cy) + "V" + Number(to);
    if (kind == 2) {
      for (double off : {-2.0, 2.0})
        d += "M" + Number(cx + off) + " " + Number(cy) + "V" + Number(to);
    }
  };
  horizontal(arms.left, x);
  horizontal(arms.right, x + kCellWidth);
  vertical(arms.up, y);
  vertical(arms.down, y + kCellHeight);
  return d;
}

void DrawRow(const TerminalScreen& screen, int row, std::string& shapes, std::string& text) {
  const int y = row * kCellHeight;
  const int cols = screen.cols();
  for (int col = 0; col < cols;) {
    const ScreenCell cell = screen.Cell(row, col);
    const int x = col * kCellWidth;
    if (IsBlank(cell.ch)) {
      ++col;
      continue;
    }
    if (const std::optional<Block> block = BlockOf(cell.ch)) {
      // A run of the same full-width block in the same colour is one rectangle.
      int end = col + 1;
      while (block->width == 1 && end < cols && screen.Cell(row, end).ch == cell.ch &&
             screen.Cell(row, end).fg == cell.fg) {
        ++end;
      }
      shapes += Rect(x + block->x * kCellWidth, y + block->y * kCellHeight,
                     (end - col - 1 + block->width) * kCellWidth, block->height * kCellHeight,
                     cell.fg, block->opacity);
      col = end;
      continue;
    }
    if (const std::optional<Arms> arms = ArmsOf(cell.ch)) {
      shapes +=
          "<path d=\"" + ArmsPath(*arms, x, y) + "\" stroke=\"" + ScreenColour(cell.fg) + "\"/>\n";
      ++col;
      continue;
    }
    // A word in one colour is one text, stretched to exactly its cells.
    int end = col;
    std::string word;
    while (end < cols) {
      const ScreenCell next = screen.Cell(row, end);
      if (IsBlank(next.ch) || next.fg != cell.fg || BlockOf(next.ch) || ArmsOf(next.ch)) break;
      AppendEscaped(word, next.ch);
      ++end;
    }
    text += "<text x=\"" + Number(x) + "\" y=\"" + Number(y + kBaseline) + "\" fill=\"" +
            ScreenColour(cell.fg) + "\" textLength=\"" + Number((end - col) * kCellWidth) +
            "\" lengthAdjust=\"spacingAndGlyphs\">" + word + "</text>\n";
    col = end;
  }
}

}  // namespace

std::string ScreenColour(int number) { return kPalette[static_cast<std::size_t>(number & 15)]; }

std::string ScreenSvg(const TerminalScreen& screen) {
  const int width = screen.cols() * kCellWidth;
  const int height = screen.rows() * kCellHeight;
  std::string backgrounds;
  std::string shapes;
  std::string text;
  for (int row = 0; row < screen.rows(); ++row) {
    for (int col = 0; col < screen.cols();) {
      const int bg = screen.Cell(row, col).bg;
      int end = col + 1;
      while (end < screen.cols() && screen.Cell(row, end).bg == bg) ++end;
      if (bg != door_test::kScreenBlack) {
        backgrounds +=
            Rect(col * kCellWidth, row * kCellHeight, (end - col) * kCellWidth, kCellHeight, bg);
      }
      col = end;
    }
    DrawRow(screen, row, shapes, text);
  }
  const door_test::ScreenPos cursor = screen.Cursor();
  const std::string size = "width=\"" + Number(width) + "\" height=\"" + Number(height) + "\"";
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + " viewBox=\"0 0 " + Number(width) +
         " " + Number(height) + "\" font-family=\"'DejaVu Sans Mono', " +
         "Consolas, 'Courier New', monospace\" font-size=\"" + Number(kFontSize) + "\">\n" +
         Rect(0, 0, width, height, door_test::kScreenBlack) + backgrounds +
         "<g stroke-width=\"1.5\" fill=\"none\">\n" + shapes + "</g>\n" +
         "<g xml:space=\"preserve\">\n" + text + "</g>\n" +
         Rect(cursor.col * kCellWidth, cursor.row * kCellHeight + kCellHeight - 3, kCellWidth, 2,
              door_test::kScreenGray) +
         "</svg>\n";
}

}  // namespace kwazzle::tools
