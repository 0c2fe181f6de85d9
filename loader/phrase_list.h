// The phrase list as the loader takes it: the lines of the backup copy, handed out one phrase
// at a time, and the lines not taken, written back for the next run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

struct PhraseList {
  std::vector<std::string> Lines;  // every line of the text, without its line end
  std::size_t NextLine = 0;        // the first line not yet taken or skipped
};

// The lines of a phrase text file by the game's text rules (CR, CR LF or a lone LF ends a
// line; a Ctrl-Z ends the text).
PhraseList PhraseListOf(std::string_view bytes);

// Skip empty lines and take the next one into `phrase`. False when the list runs out first;
// the skipped lines are used up either way.
bool TakeNextPhrase(PhraseList& list, std::string& phrase);

// The lines not taken, each ended by CR LF, whole: a line longer than 80 characters that was
// not taken goes back as it was.
std::string RemainingText(const PhraseList& list);

}  // namespace kwazzle
