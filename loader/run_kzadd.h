// The phrase loader: fills the solved and missing puzzles of WORDS.DAT from a text file of
// phrases, clears the play locks it passes, and leaves the lines it did not take in that file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kwazzle {

inline constexpr const char* kDefaultPhraseListName = "WORDS.TXT";
inline constexpr const char* kLoaderDataFileName = "WORDS.DAT";

// The title lines, each ended by "\n".
std::string KzaddBanner();
// What --help shows, each line ended by "\n".
std::string KzaddUsage();

// One run of kzadd in the current directory; `args` are the arguments after the program name:
// [phrase-text-file [configuration-file]], or one of the standard options (--help, -h,
// --version). The title and the progress lines go to `out`, every failure and refusal to
// `err`. Returns the exit code: 0 when the pass ran, and also
// when the backup copy could not be made (the list is then unchanged); 1 for a missing phrase
// list or a missing backup; otherwise the number of the failed file operation.
//
// No phrase line is ever lost: the list is copied whole to WORDS.BAK before the pass, and is
// rewritten with the lines not taken only after the pass, in one step. A failure before that
// leaves the list as it was.
int RunKzadd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kwazzle
