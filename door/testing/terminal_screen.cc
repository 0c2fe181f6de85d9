// The test screen on libvterm: its screen layer holds the cells; a shadow of the characters,
// kept up to date from the emulator's damage and scroll reports, says in which reading round
// each cell got its text, so that text lost before the caller read it can be told.
#include "door/testing/terminal_screen.h"

#include <vterm.h>

#include <algorithm>

#include "common/cp437.h"

namespace kwazzle::door_test {
namespace {

constexpr std::string_view kScreenClear = "\x1b[2J";
constexpr std::string_view kCursorHome = "\x1b[H";

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The glyph of one code page 437 byte (at most three UTF-8 bytes for this code page).
char32_t Cp437Glyph(std::uint8_t byte) {
  const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(utf8[i]));
  };
  if (utf8.size() == 1) return b(0);
  if (utf8.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
}

// A colour of the emulator as one of the 16: indexed colours keep their number, the defaults
// are gray on black.
int ColorNumber(const VTermColor& color, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return foreground ? kScreenGray : kScreenBlack;
  }
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16) return color.indexed.idx;
  return foreground ? kScreenGray : kScreenBlack;
}

bool IsBlank(char32_t c) { return c == U' ' || c == 0 || c == 0xA0; }

// How many bytes at the end of `text` could begin a screen clear completed by the next feed.
std::size_t ClearPrefixAtEnd(std::string_view text) {
  for (std::size_t n = std::min(text.size(), kScreenClear.size() - 1); n > 0; --n) {
    if (text.substr(text.size() - n) == kScreenClear.substr(0, n)) return n;
  }
  return 0;
}

}  // namespace

struct TerminalScreenHooks {
  static int OnDamage(VTermRect rect, void* user);
  static int OnMoveRect(VTermRect dest, VTermRect src, void* user);
};

TerminalScreen::TerminalScreen(int rows, int cols)
    : rows_(rows), cols_(cols), shadow_(static_cast<std::size_t>(rows * cols)) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks hooks{};
    hooks.damage = &TerminalScreenHooks::OnDamage;
    hooks.moverect = &TerminalScreenHooks::OnMoveRect;
    return hooks;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_CELL);
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

void TerminalScreen::Feed(std::string_view bytes) {
  std::string text = carry_ + Cp437ToUtf8(bytes);
  const std::size_t keep = ClearPrefixAtEnd(text);
  carry_ = text.substr(text.size() - keep);
  text.resize(text.size() - keep);
  std::string input;
  for (std::size_t at = 0;;) {
    const std::size_t clear = text.find(kScreenClear, at);
    if (clear == std::string::npos) {
      input.append(text, at);
      break;
    }
    input.append(text, at, clear + kScreenClear.size() - at);
    input.append(kCursorHome);
    at = clear + kScreenClear.size();
  }
  vterm_input_write(vt_, input.data(), input.size());
}

ScreenCell TerminalScreen::Cell(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  ScreenCell shown;
  shown.ch = cell.chars[0] == 0 ? U' ' : cell.chars[0];
  int fg = ColorNumber(cell.fg, true);
  int bg = ColorNumber(cell.bg, false) & 7;
  if (cell.attrs.bold) fg |= 8;
  shown.blink = cell.attrs.blink;
  shown.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
  shown.reverse = cell.attrs.reverse;
  if (shown.reverse) std::swap(fg, bg);
  shown.fg = fg;
  shown.bg = bg;
  return shown;
}

std::string TerminalScreen::Row(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) AppendUtf8(text, Cell(row, col).ch);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string TerminalScreen::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) text += Row(row) + "\n";
  return text;
}

ScreenPos TerminalScreen::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

void TerminalScreen::CallerReads() {
  ++round_;
  echo_ = 0;
  noted_rows_.clear();
}

void TerminalScreen::CallerTyped(std::uint8_t key) { echo_ = Cp437Glyph(key); }

std::string TerminalScreen::ShadowRow(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) {
    AppendUtf8(text, shadow_[static_cast<std::size_t>(row * cols_ + col)].ch);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool TerminalScreen::IsUnreadText(const Shadow& cell) const {
  return cell.written == round_ && !IsBlank(cell.ch) && cell.ch != echo_;
}

// A row is noted once until the next key or scroll.
void TerminalScreen::NoteUnread(int row) {
  if (std::find(noted_rows_.begin(), noted_rows_.end(), row) != noted_rows_.end()) return;
  noted_rows_.push_back(row);
  unread_.push_back(ShadowRow(row));
}

// Cells written or erased: a cell whose unread text is replaced by something else lost it. A
// character written again over itself keeps the round in which the caller could first see it.
int TerminalScreenHooks::OnDamage(VTermRect rect, void* user) {
  auto* self = static_cast<TerminalScreen*>(user);
  for (int row = rect.start_row; row < rect.end_row; ++row) {
    for (int col = rect.start_col; col < rect.end_col; ++col) {
      const TerminalScreen::Shadow& cell = self->ShadowAt(row, col);
      if (cell.ch != self->Cell(row, col).ch && self->IsUnreadText(cell)) {
        self->NoteUnread(row);
        break;
      }
    }
    for (int col = rect.start_col; col < rect.end_col; ++col) {
      const char32_t now = self->Cell(row, col).ch;
      TerminalScreen::Shadow& cell = self->ShadowAt(row, col);
      if (cell.ch == now) continue;
      cell.ch = now;
      cell.written = self->round_;
    }
  }
  return 1;
}

// A block of cells moved (a scroll, an insert or delete): what it lands on is gone, what it
// leaves behind is blank.
int TerminalScreenHooks::OnMoveRect(VTermRect dest, VTermRect src, void* user) {
  auto* self = static_cast<TerminalScreen*>(user);
  const auto inside = [](const VTermRect& r, int row, int col) {
    return row >= r.start_row && row < r.end_row && col >= r.start_col && col < r.end_col;
  };
  for (int row = dest.start_row; row < dest.end_row; ++row) {
    for (int col = dest.start_col; col < dest.end_col; ++col) {
      if (!inside(src, row, col) && self->IsUnreadText(self->ShadowAt(row, col))) {
        self->NoteUnread(row);
      }
    }
  }
  self->noted_rows_.clear();
  std::vector<TerminalScreen::Shadow> moved;
  for (int row = src.start_row; row < src.end_row; ++row) {
    for (int col = src.start_col; col < src.end_col; ++col)
      moved.push_back(self->ShadowAt(row, col));
  }
  for (int row = src.start_row; row < src.end_row; ++row) {
    for (int col = src.start_col; col < src.end_col; ++col)
      self->ShadowAt(row, col) = TerminalScreen::Shadow{};
  }
  std::size_t next = 0;
  for (int row = dest.start_row; row < dest.end_row; ++row) {
    for (int col = dest.start_col; col < dest.end_col; ++col)
      self->ShadowAt(row, col) = moved[next++];
  }
  return 1;
}

}  // namespace kwazzle::door_test
