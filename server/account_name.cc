#include "server/account_name.h"

namespace kwazzle {
namespace {

bool IsLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsNameMark(char c) { return c == '.' || c == '\'' || c == '-' || c == '_'; }

}  // namespace

std::optional<std::string> AccountName(std::string_view typed) {
  std::string name;
  bool any_letter = false;
  bool blank_pending = false;
  for (char c : typed) {
    if (c == ' ') {
      blank_pending = !name.empty();
      continue;
    }
    if (!IsLetterOrDigit(c) && !IsNameMark(c)) return std::nullopt;
    if (blank_pending) name += ' ';
    blank_pending = false;
    any_letter = any_letter || IsLetterOrDigit(c);
    name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (name.size() > kAccountNameMax) return std::nullopt;
  }
  if (!any_letter) return std::nullopt;
  return name;
}

}  // namespace kwazzle
