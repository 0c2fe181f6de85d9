#include "server/terminal_type.h"

#include <string>

namespace kwazzle {
namespace {

constexpr std::string_view kCp437Families[] = {
    "ANSI", "PCANSI", "PC", "IBMPC", "SYNCTERM", "NETRUNNER", "MTELNET", "CTERM", "QODEM",
};
constexpr std::string_view kUtf8Families[] = {
    "XTERM", "SCREEN",  "TMUX",    "RXVT",   "URXVT",  "LINUX",   "ALACRITTY",
    "FOOT",  "WEZTERM", "ST",      "KITTY",  "PUTTY",  "KONSOLE", "GNOME",
    "ETERM", "VTE",     "CONTOUR", "MINTTY", "CYGWIN", "ITERM2",  "GHOSTTY",
};

// The type's family: upper case, up to the first '-' ("XTERM-256COLOR" is XTERM).
std::string FamilyOf(std::string_view terminal_type) {
  std::string family;
  for (char c : terminal_type) {
    if (c == '-') break;
    family += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return family;
}

}  // namespace

Charset CharsetOfTerminal(std::string_view terminal_type) {
  std::string family = FamilyOf(terminal_type);
  for (std::string_view known : kCp437Families) {
    if (family == known) return Charset::kCp437;
  }
  for (std::string_view known : kUtf8Families) {
    if (family == known) return Charset::kUtf8;
  }
  return Charset::kUnknown;
}

bool IsPlainTerminal(std::string_view terminal_type) {
  std::string family = FamilyOf(terminal_type);
  return family == "DUMB";
}

}  // namespace kwazzle
