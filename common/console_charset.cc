#include "common/console_charset.h"

#include <cstdlib>
#include <strings.h>

#include "common/cp437.h"

namespace kwazzle {

bool WantsUtf8Console() {
  const char* value = std::getenv(kCharsetVariable);
  return value && (strcasecmp(value, "utf8") == 0 || strcasecmp(value, "utf-8") == 0);
}

int ConsoleStream::overflow(int ch) {
  if (ch == traits_type::eof()) return traits_type::not_eof(ch);
  char c = static_cast<char>(ch);
  xsputn(&c, 1);
  return ch;
}

std::streamsize ConsoleStream::xsputn(const char* s, std::streamsize n) {
  std::string_view text(s, static_cast<std::size_t>(n));
  if (utf8_) target_ << Cp437ToUtf8(text);
  else target_.write(s, n);
  return n;
}

int ConsoleStream::sync() {
  target_.flush();
  return target_ ? 0 : -1;
}

}  // namespace kwazzle
