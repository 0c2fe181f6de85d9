#include "common/console_charset.h"

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <langinfo.h>
#include <strings.h>

#include "common/cp437.h"

namespace kwazzle {
namespace {

bool SaysUtf8(const char* text) {
  return strcasecmp(text, "utf8") == 0 || strcasecmp(text, "utf-8") == 0;
}

bool SaysCp437(const char* text) {
  return strcasecmp(text, "cp437") == 0 || strcasecmp(text, "437") == 0;
}

// The codeset of the environment's locale (LC_ALL, LC_CTYPE, LANG). The process's own locale
// is put back at once: nothing else in the programs depends on it.
std::string EnvironmentCodeset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return "";  // a locale that is not installed
  const std::string codeset = nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

}  // namespace

bool WantsUtf8Console() {
  const char* value = std::getenv(kCharsetVariable);
  return value != nullptr && SaysUtf8(value);
}

bool ToolWantsUtf8(const char* setting, std::string_view codeset) {
  if (setting != nullptr && SaysUtf8(setting)) return true;
  if (setting != nullptr && SaysCp437(setting)) return false;
  const std::string name(codeset);
  return SaysUtf8(name.c_str());
}

bool ToolConsoleWantsUtf8() {
  return ToolWantsUtf8(std::getenv(kCharsetVariable), EnvironmentCodeset());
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

ToolConsole::ToolConsole()
    : utf8(ToolConsoleWantsUtf8()),
      out_buffer(std::cout, utf8),
      err_buffer(std::cerr, utf8),
      out(&out_buffer),
      err(&err_buffer) {
  err.tie(&out);
}

ToolConsole::~ToolConsole() {
  out.flush();
  err.flush();
}

}  // namespace kwazzle
