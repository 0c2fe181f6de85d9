#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "bench/floor_io.h"

namespace kwazzle::bench {
namespace {

constexpr std::size_t kUserSize = 47;
constexpr std::size_t kPhraseSize = 145;
constexpr std::size_t kScanBlock = kUserSize * 22310;  // about 1 MiB of whole records

struct Visit {
  std::string door_info;
  std::string sysdir;
  int users = -1;
  int words = -1;
  std::string caller;  // the caller's 47-byte record
  std::int64_t caller_number = 0;
  KeyInput keys;
};

void LockWhole(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) FloorFail("lock");
}

std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

void Start(Visit& visit, const std::string& config_path) {
  visit.door_info = ReadInBlocks(visit.sysdir + "/PCBOARD.SYS");
  ReadInBlocks(config_path);
  const std::string name = visit.door_info.substr(84, 25);
  visit.users = ::open("USERS.DAT", O_RDWR | O_CLOEXEC);
  if (visit.users < 0) FloorFail("open USERS.DAT");
  LockWhole(visit.users, F_WRLCK);
  const std::unique_ptr<char[]> block(new char[kScanBlock]);  // only what is read is touched
  std::int64_t number = 0;
  bool found = false;
  for (off_t at = 0; !found;) {
    const ssize_t n = ::pread(visit.users, block.get(), kScanBlock, at);
    if (n < 0) FloorFail("read USERS.DAT");
    const std::size_t records = static_cast<std::size_t>(n) / kUserSize;
    for (std::size_t r = 0; r < records && !found; ++r, ++number) {
      if (std::memcmp(block.get() + r * kUserSize, name.data(), 25) == 0) {
        visit.caller.assign(block.get() + r * kUserSize, kUserSize);
        visit.caller_number = number;
        found = true;
      }
    }
    if (records == 0) break;
    at += static_cast<off_t>(records * kUserSize);
  }
  if (!found) {
    visit.caller = name + std::string(kUserSize - 25, '\0');
    visit.caller_number = number;
    if (::pwrite(visit.users, visit.caller.data(), kUserSize,
                 static_cast<off_t>(number * kUserSize)) != static_cast<ssize_t>(kUserSize)) {
      FloorFail("write USERS.DAT");
    }
  }
  LockWhole(visit.users, F_UNLCK);
  visit.words = ::open("WORDS.DAT", O_RDWR | O_CLOEXEC);
  if (visit.words < 0) FloorFail("open WORDS.DAT");

  std::string screen = "\r\n\r\n";
  for (int i = 0; i < 9; ++i) screen += std::string(60, '\xDB') + "\r\n";
  screen += "\r\n" + std::string(32, ' ') + "Kwazzle version 1.21 (07/02/90)\r\n\r\n";
  screen += "...Hit any key to start...";
  WriteAll(1, screen);
  visit.keys.Key();
  WriteAll(1, " \r\n");
}

std::string MenuScreen() {
  return "\r\nKwazzle Commands:\r\n [C]  Check Status\r\n [A]  Answers to solved Kwazzle\r\n"
         " [S]  Show Scoreboard\r\n [N]  play Next available phrase [Default]\r\n"
         " [H]  Help (instructions)\r\n [X]  Toggle expert mode (rid this menu)\r\n"
         " [Q]  Quit to BBS\r\n\r\nYou have 0 discs.\r\n\r\n"
         "(60 minutes left) Enter Kwazzle Number or Command? ";
}

std::string TitleBox(const std::string& title) {
  const std::string bars(title.size() + 2, '\xC4');
  return "\x1b[2J\xDA" + bars + "\xBF\r\n\xB3 " + title + " \xB3\r\n\xC0" + bars + "\xD9\r\n\r\n";
}

void WriteCaller(Visit& visit) {
  if (::pwrite(visit.users, visit.caller.data(), kUserSize,
               static_cast<off_t>(visit.caller_number * kUserSize)) !=
      static_cast<ssize_t>(kUserSize)) {
    FloorFail("write USERS.DAT");
  }
}

void Scoreboard(Visit& visit) {
  WriteCaller(visit);
  std::vector<std::pair<std::int16_t, std::uint32_t>> ranking;
  struct stat info {};
  if (::fstat(visit.users, &info) == 0)
    ranking.reserve(static_cast<std::size_t>(info.st_size) / kUserSize);
  ForEachRecordBlock(visit.users, kUserSize, [&](const char* records, std::size_t count) {
    for (std::size_t r = 0; r < count; ++r) {
      const auto* score = reinterpret_cast<const unsigned char*>(records + r * kUserSize + 34);
      ranking.emplace_back(static_cast<std::int16_t>(score[0] | score[1] << 8),
                           static_cast<std::uint32_t>(ranking.size()));
    }
  });
  std::stable_sort(ranking.begin(), ranking.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string screen = TitleBox("Kwazzle Scoreboard") + " NAME                      SCORE\r\n\r\n";
  for (std::size_t k = 0; k < std::min<std::size_t>(15, ranking.size()); ++k) {
    char name[25];
    if (::pread(visit.users, name, sizeof name,
                static_cast<off_t>(ranking[k].second) * static_cast<off_t>(kUserSize)) != 25) {
      FloorFail("read USERS.DAT");
    }
    screen +=
        " " + std::string(name, sizeof name) + " " + std::to_string(ranking[k].first) + "\r\n";
  }
  screen += "More? (Y/N/NS)  ";
  WriteAll(1, screen);
  visit.keys.Line();
}

std::string ChartLine(const char* record, std::size_t number) {
  const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[0]), 80);
  std::size_t letters = 0;
  std::size_t guessed = 0;
  for (std::size_t p = 1; p <= length; ++p) {
    if (record[p] == ' ') continue;
    ++letters;
    if (static_cast<unsigned char>(record[81 + (p - 1) / 8]) & (1u << ((p - 1) % 8))) ++guessed;
  }
  std::string line = Padded("Kwazzle #" + std::to_string(number), 14) +
                     Padded(std::to_string(letters) + " letters", 13);
  if (record[116] == 1) return line + "Solved! by " + std::string(record + 91, 25) + "\r\n";
  return line + Padded("(" + std::to_string(guessed) + " guessed)", 15) +
         " Haven't played today.\r\n";
}

void StatusChart(Visit& visit) {
  std::string screen = TitleBox("Kwazzle Status chart");
  std::size_t number = 0;
  ForEachRecordBlock(visit.words, kPhraseSize, [&](const char* records, std::size_t count) {
    for (std::size_t r = 0; r < count; ++r) {
      screen += ChartLine(records + r * kPhraseSize, ++number);
      if (number == 17) {
        WriteAll(1, screen + "More? (Y/N/NS)  ");
        visit.keys.Line();
        screen.clear();
      } else if (screen.size() >= 65536) {
        WriteAll(1, screen);
        screen.clear();
      }
    }
  });
  WriteAll(1, screen + "\r\nPress (Enter) to continue: ");
  visit.keys.Line();
}

std::string TurnScreen(const char* record, std::size_t number) {
  const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[0]), 80);
  std::string screen = "----------------\r\n Kwazzle # " + std::to_string(number) +
                       "\r\n----------------\r\n\r\n\r\n";
  for (std::size_t p = 1; p <= length; ++p) {
    const bool shown = static_cast<unsigned char>(record[81 + (p - 1) / 8]) & (1u << ((p - 1) % 8));
    screen += shown || record[p] == ' ' ? record[p] : '_';
    screen += ' ';
  }
  return screen + "\r\n\r\n10 seconds to guess a letter: ";
}

void WritePuzzle(Visit& visit, const char* record, std::size_t number) {
  if (::pwrite(visit.words, record, kPhraseSize, static_cast<off_t>((number - 1) * kPhraseSize)) !=
      static_cast<ssize_t>(kPhraseSize)) {
    FloorFail("write WORDS.DAT");
  }
}

void Play(Visit& visit, std::size_t number) {
  char record[kPhraseSize];
  if (::pread(visit.words, record, kPhraseSize, static_cast<off_t>((number - 1) * kPhraseSize)) !=
      static_cast<ssize_t>(kPhraseSize)) {
    FloorFail("read WORDS.DAT");
  }
  record[117] = '1';
  WritePuzzle(visit, record, number);
  WriteAll(1, "\x1b[2J" + TurnScreen(record, number));
  const std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(record[0]), 80);
  for (;;) {
    const int key = visit.keys.Key();
    if (key < 0) return;
    const char guess = static_cast<char>(key >= 'a' && key <= 'z' ? key - 32 : key);
    int found = 0;
    bool remaining = false;
    for (std::size_t p = 1; p <= length; ++p) {
      auto& bits = reinterpret_cast<unsigned char&>(record[81 + (p - 1) / 8]);
      const unsigned char bit = static_cast<unsigned char>(1u << ((p - 1) % 8));
      if (!(bits & bit) && record[p] == guess) {
        bits |= bit;
        ++found;
      }
      if (!(bits & bit) && record[p] != ' ') remaining = true;
    }
    std::string screen = std::string(1, guess) + "    \r\n";
    screen += found > 0 ? "You guessed right!\r\nAdding " + std::to_string(found) +
                              " points to your score..\r\n\r\n"
                        : "Incorrect letter.\r\n\r\n";
    if (found == 0 || !remaining) {
      record[117] = ' ';
      if (!remaining) record[116] = 1;
      WritePuzzle(visit, record, number);
      WriteAll(1, screen);
      return;
    }
    WritePuzzle(visit, record, number);
    WriteAll(1, screen + TurnScreen(record, number));
  }
}

}  // namespace

int FloorDoor(const std::vector<std::string>& args) {
  if (args.size() < 2) return 2;
  Visit visit;
  visit.sysdir = args[1];
  Start(visit, args[0]);
  for (;;) {
    WriteAll(1, MenuScreen());
    const std::string answer = visit.keys.Line();
    WriteAll(1, "\r\n");
    if (!answer.empty() && answer[0] >= '1' && answer[0] <= '9') {
      Play(visit, std::stoul(answer));
    } else if (answer == "S" || answer == "s") {
      Scoreboard(visit);
    } else if (answer == "C" || answer == "c") {
      StatusChart(visit);
    } else if (answer.empty() || answer == "Q" || answer == "q") {
      break;
    }
  }
  WriteCaller(visit);
  ::close(visit.words);
  ::close(visit.users);
  WriteAll(1,
           "\r\n     Kwazzle version 1.21 (07/02/90)\r\nReturning to system.  Please wait...\r\n");
  ReplaceFile(visit.sysdir + "/PCBOARD.SYS", visit.door_info);
  return 0;
}

}  // namespace kwazzle::bench
