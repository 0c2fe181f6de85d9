// The fixture of the game's in-process tests: a fresh folder as the current directory with a
// WORDS.DAT of the test's puzzles, the kit and door state reset, and a MemoryLine as the
// caller's line.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/name_field.h"
#include "common/phrase_record.h"
#include "common/user_record.h"
#include "door/door_state.h"
#include "door/kit/kit.h"
#include "door/kit/memory_line.h"
#include "testing/temp_dir.h"

namespace kwazzle {

// The colour codes as the kit sends them.
inline constexpr std::string_view kRed = "\x1b[1;31m";
inline constexpr std::string_view kGreen = "\x1b[1;32m";
inline constexpr std::string_view kYellow = "\x1b[1;33m";
inline constexpr std::string_view kMagenta = "\x1b[1;35m";
inline constexpr std::string_view kCyan = "\x1b[1;36m";
inline constexpr std::string_view kWhite = "\x1b[1;37m";
inline constexpr std::string_view kNormal = "\x1b[0m";

inline constexpr std::string_view kCallerName = "JOHN SMITH";

// A MemoryLine that lets a test act (as another node would) each time the door waits for a key.
class GameLine : public MemoryLine {
 public:
  std::function<void()> before_read;
  LineRead ReadByte(KitClock::time_point deadline) override {
    if (before_read) before_read();
    return MemoryLine::ReadByte(deadline);
  }
};

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    KitReset();
    DoorReset();
    Kit.line = &line;
    Kit.CallerName = std::string(NameText(PadName(kCallerName)));
    Kit.NodeMark = '1';
    Door.CallerRecord = FreshUserRecord(Kit.CallerName);
  }
  void TearDown() override {
    Kit.line = nullptr;
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
  }

  // Puzzles 1..n as WORDS.DAT.
  void WritePuzzles(const std::vector<PhraseRecord>& puzzles) {
    std::string bytes;
    for (const PhraseRecord& puzzle : puzzles) {
      const PhraseRecordBytes record = EncodePhraseRecord(puzzle);
      bytes.append(record.begin(), record.end());
    }
    testing::WriteBytes(dir_.File("WORDS.DAT"), bytes);
  }
  // Replace puzzle `number`'s record in WORDS.DAT, as another node would.
  void RewritePuzzle(int number, const PhraseRecord& puzzle) {
    std::string bytes = testing::ReadBytes(dir_.File("WORDS.DAT"));
    const PhraseRecordBytes record = EncodePhraseRecord(puzzle);
    const std::size_t at = static_cast<std::size_t>(number - 1) * kPhraseRecordSize;
    ASSERT_GE(bytes.size(), at + kPhraseRecordSize);
    std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    testing::WriteBytes(dir_.File("WORDS.DAT"), bytes);
  }
  // Puzzle `number` as WORDS.DAT holds it now.
  PhraseRecord PuzzleOnDisk(int number) {
    const std::string bytes = testing::ReadBytes(dir_.File("WORDS.DAT"));
    PhraseRecordBytes record{};
    const std::size_t at = static_cast<std::size_t>(number - 1) * kPhraseRecordSize;
    EXPECT_GE(bytes.size(), at + kPhraseRecordSize);
    if (bytes.size() >= at + kPhraseRecordSize) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kPhraseRecordSize,
                  record.begin());
    }
    return DecodePhraseRecord(record);
  }

  GameLine line;
  testing::TempDir dir_;

 private:
  std::string old_cwd_;
};

// A fresh puzzle with `text`, with the positions `revealed` already uncovered.
inline PhraseRecord Puzzle(std::string_view text, std::vector<int> revealed = {}) {
  PhraseRecord record = FillPhrase(text);
  for (int position : revealed) Set80Put(record.RevealedSet, position, true);
  return record;
}

inline PhraseRecord SolvedPuzzle(std::string_view text, std::string_view solver) {
  PhraseRecord record = Puzzle(text);
  for (int p = 1; p <= static_cast<int>(text.size()); ++p) Set80Put(record.RevealedSet, p, true);
  record.Solved = 1;
  record.SolvedBy = PadName(solver);
  return record;
}

inline PhraseRecord LockedPuzzle(std::string_view text, std::uint8_t mark = '2') {
  PhraseRecord record = Puzzle(text);
  record.PlayLock = mark;
  return record;
}

}  // namespace kwazzle
