// What a caller's telnet terminal type says about the characters his terminal shows.
#pragma once

#include <string_view>

namespace kwazzle {

enum class Charset { kUnknown, kCp437, kUtf8 };

// BBS terminals (ANSI, SyncTERM, NetRunner, ...) show code page 437; the terminals of today's
// desktops (xterm and its kin, screen, tmux, the Linux console, PuTTY, ...) expect UTF-8.
// Anything else, and no type at all, is unknown: the caller is asked.
Charset CharsetOfTerminal(std::string_view terminal_type);

// Whether the terminal cannot show ANSI colours and cursor moves (a "dumb" terminal).
bool IsPlainTerminal(std::string_view terminal_type);

}  // namespace kwazzle
