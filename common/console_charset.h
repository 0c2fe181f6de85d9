// The tools' console: their text is code page 437, as it always was; a sysop on a UTF-8
// terminal sets KWAZZLE_CHARSET=utf8 and sees the same text with proper box characters.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace kwazzle {

inline constexpr const char* kCharsetVariable = "KWAZZLE_CHARSET";

// True when the environment asks for UTF-8 ("utf8" or "utf-8", any case).
bool WantsUtf8Console();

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

}  // namespace kwazzle
