// The options every sysop tool answers the Linux way before it reads its own arguments:
// --help and -h, --version, and the refusal of any other option, so that a mistyped option
// never reaches a tool that would take it for a file name or a set of letters.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

// The one line --version prints: "<program> (Kwazzle) <version>".
std::string VersionLine(std::string_view program);

// An argument as a one-line refusal may show it: control bytes (a line end among them) as '?'.
std::string ShownArgument(std::string_view argument);

// Looks at the first of `args` (the arguments after the program name):
// - "--help" or "-h": `usage` to `out`, exit code 0;
// - "--version": the version line to `out`, exit code 0;
// - any other text starting with "--", or with "-" and a letter: "<program>: unknown option
//   '<it>'" and `usage` to `err`, exit code 2;
// and returns that exit code, having touched no file. Anything else (no argument, a name,
// "-", "-5", kzblt's "/Z20", kzsysop's "uzb") returns nothing: the tool runs as usual.
std::optional<int> AnswerStandardOptions(std::string_view program, std::string_view usage,
                                         const std::vector<std::string>& args, std::ostream& out,
                                         std::ostream& err);

}  // namespace kwazzle
