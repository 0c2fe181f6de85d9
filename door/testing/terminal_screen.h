// A caller's screen for the tests: the door's bytes (code page 437 text with ANSI sequences)
// fed into a terminal emulator, read back as text, cursor and each cell's colours, as a BBS
// terminal shows them. It also keeps watch for text the caller never got to read: text sent
// since the caller's last key that scrolled off, was erased or was written over before the
// next key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kwazzle::door_test {

// The 16 colours of a BBS terminal, in ANSI order: 0 black, 1 red, 2 green, 3 yellow (brown),
// 4 blue, 5 magenta, 6 cyan, 7 gray, and 8 to 15 their bright forms.
inline constexpr int kScreenGray = 7;
inline constexpr int kScreenBlack = 0;

struct ScreenCell {
  char32_t ch = U' ';
  int fg = kScreenGray;   // 0..15: bold text shows in the bright form of its colour
  int bg = kScreenBlack;  // 0..7
  bool blink = false;
  bool underline = false;
  bool reverse = false;  // already applied: fg and bg are the colours as shown
};

struct ScreenPos {
  int row = 0;  // from 0
  int col = 0;  // from 0
};

class TerminalScreen {
 public:
  explicit TerminalScreen(int rows = 25, int cols = 80);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // The door's bytes, as they would reach the caller. Code page 437 is shown with its glyphs;
  // the screen clear (ESC [2J) also homes the cursor, as on every BBS terminal.
  void Feed(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  ScreenCell Cell(int row, int col) const;
  // One row as UTF-8, trailing blanks dropped.
  std::string Row(int row) const;
  // Every row, each followed by "\n".
  std::string Text() const;
  ScreenPos Cursor() const;

  // The caller reads the screen and then presses `key` (as the door receives it); text sent
  // before this counts as read. The echo of `key` is the caller's own and is never missed.
  void CallerReads();
  void CallerTyped(std::uint8_t key);
  // Each row (as it stood, trimmed) that lost text the caller had not yet read: sent since the
  // last CallerReads and gone (scrolled off, erased, overwritten) before the next.
  const std::vector<std::string>& Unread() const { return unread_; }

 private:
  struct Shadow {
    char32_t ch = U' ';
    int written = -1;  // the reading round in which the cell got its text
  };
  friend struct TerminalScreenHooks;  // the emulator's reports of changed cells
  Shadow& ShadowAt(int row, int col) {
    return shadow_[static_cast<std::size_t>(row * cols_ + col)];
  }
  std::string ShadowRow(int row) const;
  bool IsUnreadText(const Shadow& cell) const;
  void NoteUnread(int row);

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string carry_;  // the start of an escape sequence split over two feeds
  std::vector<Shadow> shadow_;
  int round_ = 0;
  char32_t echo_ = 0;
  std::vector<std::string> unread_;
  std::vector<int> noted_rows_;  // rows already in unread_ since the last key or scroll
};

}  // namespace kwazzle::door_test
