// The title banner, drawn from pixel pictures of the letters: two pixel rows make one line,
// a cell with both pixels set is a full block, with one of them a half block.
#include "door/banner.h"

#include <array>
#include <string_view>

namespace kwazzle {
namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';

constexpr std::string_view kTagline = "The phrase game of every node";
constexpr std::size_t kTaglineColumn = 36;  // from 0

constexpr std::string_view kDefaultForeground = "\x1b[39m";
constexpr std::string_view kMagenta = "\x1b[0;35m";
constexpr std::string_view kBright = "\x1b[1m";
constexpr std::string_view kBrightMagenta = "\x1b[0;1;35m";
constexpr std::string_view kCyanTagline = "\x1b[36m";
constexpr std::string_view kAllOff = "\x1b[0m";

// Eight pixel rows per letter; '#' is set.
using Glyph = std::array<std::string_view, 8>;

constexpr Glyph kLetterK = {"##   ## ", "##  ##  ", "## ##   ", "####    ",
                            "## ##   ", "##  ##  ", "##   ## ", "##    ##"};
constexpr Glyph kLetterW = {"##     ##", "##     ##", "##  #  ##", "## ### ##",
                            "#### ####", "###   ###", "##     ##", "#       #"};
constexpr Glyph kLetterA = {"  ####  ", " ##  ## ", "##    ##", "##    ##",
                            "########", "##    ##", "##    ##", "##    ##"};
constexpr Glyph kLetterZ = {"########", "      ##", "     ## ", "    ##  ",
                            "  ##    ", " ##     ", "##      ", "########"};
constexpr Glyph kLetterL = {"##      ", "##      ", "##      ", "##      ",
                            "##      ", "##      ", "##      ", "########"};
constexpr Glyph kLetterE = {"########", "##      ", "##      ", "######  ",
                            "##      ", "##      ", "##      ", "########"};

constexpr std::size_t kFirstRowIndent = 2;
constexpr std::size_t kSecondRowIndent = 20;
constexpr std::size_t kLetterGap = 2;

// The four lines of one row of letters, in cells.
std::array<std::string, 4> DrawRow(std::size_t indent, std::initializer_list<const Glyph*> word) {
  std::array<std::string, 8> pixels;
  for (std::string& row : pixels) row.assign(indent, ' ');
  bool first = true;
  for (const Glyph* glyph : word) {
    for (std::size_t r = 0; r < 8; ++r) {
      if (!first) pixels[r].append(kLetterGap, ' ');
      pixels[r].append((*glyph)[r]);
    }
    first = false;
  }
  std::array<std::string, 4> lines;
  for (std::size_t line = 0; line < 4; ++line) {
    const std::string& top = pixels[2 * line];
    const std::string& bottom = pixels[2 * line + 1];
    for (std::size_t c = 0; c < top.size(); ++c) {
      const bool up = top[c] == '#';
      const bool down = c < bottom.size() && bottom[c] == '#';
      lines[line] += up && down ? kFullBlock : up ? kUpperHalf : down ? kLowerHalf : ' ';
    }
  }
  return lines;
}

// The nine lines in cells, shared by both forms; the tagline is added by each form.
std::array<std::string, kBannerLines> BannerCells() {
  const std::array<std::string, 4> first =
      DrawRow(kFirstRowIndent, {&kLetterK, &kLetterW, &kLetterA});
  const std::array<std::string, 4> second =
      DrawRow(kSecondRowIndent, {&kLetterZ, &kLetterZ, &kLetterL, &kLetterE});
  std::array<std::string, kBannerLines> cells;
  for (std::size_t i = 0; i < 4; ++i) {
    cells[i] = first[i];
    cells[4 + i] = second[i];
  }
  const std::size_t underline = second[3].size() - kSecondRowIndent;
  cells[8] = std::string(kSecondRowIndent, ' ') + std::string(underline, kUpperHalf);
  return cells;
}

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string WithTagline(std::string line) {
  line.resize(kTaglineColumn, ' ');
  return line;
}

// A run of blanks: a single one stays a blank, longer runs become ESC [ n C.
std::string CursorForward(std::size_t run) {
  if (run == 1) return " ";
  return "\x1b[" + std::to_string(run) + "C";
}

enum class Ink { kNone, kDimInk, kBrightInk, kCyanInk };

// One line of cells in the colour form; `ink` is the colour in force, carried across lines.
std::string ColorLine(std::string_view cells, Ink& ink) {
  std::string out;
  std::size_t at = 0;
  while (at < cells.size()) {
    if (cells[at] == ' ') {
      std::size_t run = cells.find_first_not_of(' ', at);
      if (run == std::string_view::npos) break;  // trailing blanks are left out
      run -= at;
      out += CursorForward(run);
      at += run;
      continue;
    }
    const bool full = cells[at] == kFullBlock;
    if (full && ink != Ink::kBrightInk) {
      out += ink == Ink::kDimInk ? kBright : kBrightMagenta;
      ink = Ink::kBrightInk;
    } else if (!full && ink != Ink::kDimInk) {
      out += kMagenta;
      ink = Ink::kDimInk;
    }
    out += cells[at];
    ++at;
  }
  return out;
}

}  // namespace

std::vector<std::string> PlainBanner() {
  std::array<std::string, kBannerLines> cells = BannerCells();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < kBannerLines; ++i) {
    std::string line = i == 3 ? WithTagline(cells[i]) + std::string(kTagline) : cells[i];
    lines.push_back(TrimmedRight(line));
  }
  return lines;
}

std::vector<std::string> ColorBanner() {
  std::array<std::string, kBannerLines> cells = BannerCells();
  std::vector<std::string> lines;
  Ink ink = Ink::kNone;
  for (std::size_t i = 0; i < kBannerLines; ++i) {
    std::string line = i == 0 ? std::string(kDefaultForeground) : std::string();
    if (i == 3) {
      line += ColorLine(cells[i], ink);
      line += CursorForward(kTaglineColumn - TrimmedRight(cells[i]).size());
      line += kCyanTagline;
      line += kTagline;
      ink = Ink::kCyanInk;
    } else {
      line += ColorLine(cells[i], ink);
    }
    if (i + 1 == kBannerLines) line += kAllOff;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace kwazzle
