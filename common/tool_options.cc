#include "common/tool_options.h"

#include "common/exit_codes.h"
#include "common/version.h"

namespace kwazzle {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool LooksLikeOption(std::string_view arg) {
  return arg.starts_with("--") || (arg.size() >= 2 && arg[0] == '-' && IsLetter(arg[1]));
}

}  // namespace

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (Kwazzle) " + std::string(kKwazzleVersion);
}

std::string ShownArgument(std::string_view argument) {
  std::string shown(argument);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  return shown;
}

std::optional<int> AnswerStandardOptions(std::string_view program, std::string_view usage,
                                         const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err) {
  if (args.empty()) return std::nullopt;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    out << usage << std::flush;
    return kExitOk;
  }
  if (first == "--version") {
    out << VersionLine(program) << "\n" << std::flush;
    return kExitOk;
  }
  if (LooksLikeOption(first)) {
    err << program << ": unknown option '" << ShownArgument(first) << "'\n"
        << usage << std::flush;
    return kExitUnknownOption;
  }
  return std::nullopt;
}

}  // namespace kwazzle
