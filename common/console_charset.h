// The console's character set. The programs' text is code page 437, as it always was; a
// console that expects UTF-8 gets the same text with proper box characters.
//
// The door's caller sits at a BBS terminal, so the door sends code page 437 unless
// KWAZZLE_CHARSET=utf8 is set. The sysop's tools run on the sysop's own console and follow its
// locale (a UTF-8 locale gets UTF-8); KWAZZLE_CHARSET=cp437 or utf8 overrides the locale.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace kwazzle {

inline constexpr const char* kCharsetVariable = "KWAZZLE_CHARSET";

// The door's choice: true when KWAZZLE_CHARSET asks for UTF-8 ("utf8" or "utf-8", any case).
bool WantsUtf8Console();

// The tools' choice for a KWAZZLE_CHARSET value (null when unset) and the locale's codeset:
// "utf8"/"utf-8" gives UTF-8 and "cp437"/"437" code page 437 (any case); without either the
// codeset decides ("UTF-8" gives UTF-8).
bool ToolWantsUtf8(const char* setting, std::string_view codeset);
// The same for this process: KWAZZLE_CHARSET and the codeset of the environment's locale.
bool ToolConsoleWantsUtf8();

// Passes everything written to it on to `target`, translated to UTF-8 when `utf8` is set.
class ConsoleStream : public std::streambuf {
 public:
  ConsoleStream(std::ostream& target, bool utf8) : target_(target), utf8_(utf8) {}
  ~ConsoleStream() override { sync(); }

 protected:
  int overflow(int ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::ostream& target_;
  bool utf8_;
};

// A tool's console: results and menus on `out` (standard output), failures on `err`
// (standard error), both in the charset ToolConsoleWantsUtf8 chooses. `err` flushes `out`
// before it writes, so a terminal shows the two in the order they were written.
struct ToolConsole {
  ToolConsole();
  ~ToolConsole();

  bool utf8;
  ConsoleStream out_buffer;
  ConsoleStream err_buffer;
  std::ostream out;
  std::ostream err;
};

}  // namespace kwazzle
