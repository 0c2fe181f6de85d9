// DisplayFile's search order, apart from the file system so it can be checked on its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

// The names DisplayFile tries, in order: with colour the colour variant (the name with G
// appended: with the language extension, then without) first, then the name with the language
// extension, then the name; an empty extension leaves its candidates out. Each is tried first
// in its conference form (the first three characters of the base name replaced by the
// conference number in three digits, when the base name is longer than three characters and
// its third character is not a digit), then as it is. A folder part of the name is kept.
std::vector<std::string> DisplayFileCandidates(std::string_view name, bool color,
                                               std::string_view language, int conference);

// Shows the bytes of a found file as DisplayFile does: up to a Ctrl-Z, with the @-codes, the
// macros and the paging.
void DisplayFileText(std::string_view bytes);

}  // namespace kwazzle
