#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "bench/floor_io.h"

namespace kwazzle::bench {
namespace {

constexpr std::size_t kUserSize = 47;
constexpr std::size_t kPhraseSize = 145;
constexpr std::size_t kBlock = 1 << 20;

std::int16_t ScoreAt(const std::string& bytes, std::size_t record) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data() + record * kUserSize + 34);
  return static_cast<std::int16_t>(at[0] | at[1] << 8);
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Copies `from` to `to` in blocks, synced and renamed into place.
void CopyFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string temporary = to + ".new";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) FloorFail("open " + from);
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (ssize_t n; (n = ::read(in, block.get(), kBlock)) != 0;) {
    if (n < 0) FloorFail("read " + from);
    WriteAll(out, std::string_view(block.get(), static_cast<std::size_t>(n)));
  }
  if (::fsync(out) != 0 || ::close(out) != 0) FloorFail("sync " + temporary);
  ::close(in);
  if (::rename(temporary.c_str(), to.c_str()) != 0) FloorFail("rename " + temporary);
}

}  // namespace

int FloorBulletin(const std::vector<std::string>& args) {
  if (args.empty()) return 2;
  const std::string bytes = ReadInBlocks("USERS.DAT");
  const std::size_t count = bytes.size() / kUserSize;
  std::vector<std::pair<std::int16_t, std::uint32_t>> ranking(count);
  for (std::size_t i = 0; i < count; ++i)
    ranking[i] = {ScoreAt(bytes, i), static_cast<std::uint32_t>(i)};
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  const std::string bars(20, '\xC4');
  StreamedFile plain(args[0]);
  StreamedFile color(args[0] + "G");
  plain.Write("\r\n  \xDA" + bars +
              "\xBF       \r\n  \xB3 Kwazzle Scoreboard \xB3       \r\n  \xC0" + bars +
              "\xD9       \r\n\r\n");
  color.Write("\r\n\x1b[1;36m  \xDA" + bars +
              "\xBF\r\n\x1b[1;36m  \xB3 \x1b[35mKwazzle Scoreboard " +
              "\x1b[36m\xB3\r\n\x1b[1;36m  \xC0" + bars + "\xD9\r\n\r\n");
  for (const auto& [score, index] : ranking) {
    const std::string_view name(bytes.data() + index * kUserSize, 25);
    const std::string points = RightAligned(std::to_string(score), 5);
    plain.Write("  " + std::string(name) + "  " + points + "\r\n");
    color.Write("\x1b[32m  " + std::string(name) + "\x1b[33m  " + points + "\r\n");
  }
  color.Write("\x1b[0m");
  plain.Finish();
  color.Finish();
  return 0;
}

int FloorLoader(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  const std::string& list = args[0];
  ReadInBlocks(args[1]);
  CopyFile(list, "WORDS.BAK");
  const int words = ::open("WORDS.DAT", O_RDWR | O_CLOEXEC);
  const int in = ::open("WORDS.BAK", O_RDONLY | O_CLOEXEC);
  if (words < 0 || in < 0) FloorFail("open");
  const std::unique_ptr<char[]> block(new char[kBlock]);
  std::size_t at = 0;
  std::size_t end = 0;
  auto refill = [&] {
    const ssize_t n = ::read(in, block.get(), kBlock);
    if (n < 0) FloorFail("read WORDS.BAK");
    at = 0;
    end = static_cast<std::size_t>(n);
    return n > 0;
  };
  // The next line (CR, LF or CR LF ended); false at the end of the list.
  auto next_line = [&](std::string& line) {
    line.clear();
    for (;;) {
      if (at == end && !refill()) return !line.empty();
      const char c = block[at++];
      if (c == '\n') return true;
      if (c == '\r') {
        if (at == end) refill();
        if (at < end && block[at] == '\n') ++at;
        return true;
      }
      line += c;
    }
  };
  std::string line;
  char record[kPhraseSize];
  for (std::size_t puzzle = 0; puzzle < 80;) {
    if (!next_line(line)) break;
    if (line.empty()) continue;
    if (::pread(words, record, kPhraseSize, static_cast<off_t>(puzzle * kPhraseSize)) < 0) {
      FloorFail("read WORDS.DAT");
    }
    line.resize(std::min<std::size_t>(line.size(), 80));
    std::fill(record, record + kPhraseSize, '\0');
    record[0] = static_cast<char>(line.size());
    std::copy(line.begin(), line.end(), record + 1);
    record[117] = ' ';
    if (::pwrite(words, record, kPhraseSize, static_cast<off_t>(puzzle * kPhraseSize)) !=
        static_cast<ssize_t>(kPhraseSize)) {
      FloorFail("write WORDS.DAT");
    }
    ++puzzle;
  }
  if (::fsync(words) != 0 || ::close(words) != 0) FloorFail("sync WORDS.DAT");
  const std::string temporary = list + ".new";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) FloorFail("create " + temporary);
  std::string rest;
  while (next_line(line)) {
    rest += line + "\r\n";
    if (rest.size() >= kBlock) {
      WriteAll(out, rest);
      rest.clear();
    }
  }
  WriteAll(out, rest);
  if (::fsync(out) != 0 || ::close(out) != 0) FloorFail("sync " + temporary);
  ::close(in);
  if (::rename(temporary.c_str(), list.c_str()) != 0) FloorFail("rename " + temporary);
  WriteAll(1, "KZADD\n");
  return 0;
}

int FloorManager(const std::vector<std::string>&) {
  const std::string bytes = ReadInBlocks("USERS.DAT");
  const std::size_t count = bytes.size() / kUserSize;
  std::string listing;
  for (std::size_t i = 0; i < count; ++i) {
    listing += std::to_string(i + 1) + " " + bytes.substr(i * kUserSize, 25) + " " +
               std::to_string(ScoreAt(bytes, i)) + "\n";
    if (listing.size() >= kBlock) {
      WriteAll(1, listing);
      listing.clear();
    }
  }
  WriteAll(1, listing + "--end of list--\n");
  KeyInput answers;
  while (answers.Key() >= 0) {
  }
  ReplaceFile("USERS.DAT", bytes);
  return 0;
}

}  // namespace kwazzle::bench
