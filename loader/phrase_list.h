// The phrase list as the loader takes it, streamed from an open file so that a list of any
// length takes the same memory: phrases one at a time from the start, and the lines after the
// last one taken copied out with CR LF line ends. The text rules are those of
// common/text_lines.h (CR, CR LF or a lone LF ends a line; a Ctrl-Z ends the text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/io_status.h"

namespace kwazzle {

// The longest line part the loader keeps: a phrase has at most 80 characters.
inline constexpr std::size_t kPhraseKeep = 80;

struct ListReader {
  int fd = -1;
  std::string name;              // for error reports
  std::string buffer;            // bytes read and not yet used up
  std::size_t at = 0;            // the first unused byte of `buffer`
  std::int64_t buffer_start = 0; // where `buffer` starts in the file
  bool file_ended = false;       // the file has no bytes after `buffer`
  bool text_ended = false;       // a Ctrl-Z was reached: nothing after it is text
};

// A reader of the open file `fd` from byte `offset` on.
ListReader ListReaderOn(int fd, std::string name, std::int64_t offset = 0);

// The next line: its first `keep` characters in `head` (the rest is read past, however long
// the line), `got` false at the end of the text.
IoStatus NextLine(ListReader& list, std::size_t keep, std::string& head, bool& got);

// Skip empty lines and take the next line's first 80 characters into `phrase`; `got` false
// when the list runs out first. The skipped lines are used up either way.
IoStatus TakeNextPhrase(ListReader& list, std::string& phrase, bool& got);

// Where in the file the next line starts: the lines before it are taken or skipped.
std::int64_t NextLineOffset(const ListReader& list);

// Hands every line of the text of `fd` from byte `offset` on, each ended by CR LF, to `put`, a
// piece at a time: the lines not taken, as the rewritten list holds them.
using PieceSink = std::function<IoStatus(std::string_view piece)>;
IoStatus CopyLinesFrom(int fd, const std::string& name, std::int64_t offset,
                       const PieceSink& put);

// The same rules over bytes at hand (for tests and the fuzzer): the lines from `offset` on.
std::string LinesFrom(std::string_view bytes, std::size_t offset = 0);

}  // namespace kwazzle
