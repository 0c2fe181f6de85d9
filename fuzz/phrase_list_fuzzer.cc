// The phrase list on any bytes, streamed from an open file as kzadd reads it: every phrase
// taken fits a puzzle, and the lines not taken come out the same streamed as at hand.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_target.h"
#include "loader/phrase_list.h"

using namespace kwazzle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::BytesOf(data, size);
  const int fd = memfd_create("list", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();

  ListReader list = ListReaderOn(fd, "WORDS.BAK");
  std::string phrase;
  bool got = true;
  for (int taken = 0; taken < 3 && got; ++taken) {
    if (!TakeNextPhrase(list, phrase, got).ok()) std::abort();
    if (got && (phrase.empty() || phrase.size() > kPhraseKeep)) std::abort();
  }
  const std::int64_t rest = NextLineOffset(list);
  if (rest < 0 || rest > static_cast<std::int64_t>(size)) std::abort();
  std::string streamed;
  IoStatus copied = CopyLinesFrom(fd, "WORDS.BAK", rest, [&](std::string_view piece) {
    streamed += piece;
    return IoDone();
  });
  if (!copied.ok() || streamed != LinesFrom(bytes, static_cast<std::size_t>(rest))) std::abort();
  ::close(fd);
  return 0;
}
