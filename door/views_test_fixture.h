// The fixture of the views' tests: a fresh folder as the current directory with the test's
// WORDS.DAT and USERS.DAT, the kit and door state reset, a MemoryLine as the caller's line,
// and the screen pieces the views send, named so that expected screens stay readable.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/name_field.h"
#include "common/phrase_record.h"
#include "common/set80.h"
#include "common/user_record.h"
#include "door/door_state.h"
#include "door/kit/kit.h"
#include "door/kit/memory_line.h"
#include "testing/temp_dir.h"

namespace kwazzle::view_test {

inline constexpr std::string_view kClear = "\x1b[2J";
inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kRed = "\x1b[1;31m";
inline constexpr std::string_view kGreen = "\x1b[1;32m";
inline constexpr std::string_view kYellow = "\x1b[1;33m";
inline constexpr std::string_view kMagenta = "\x1b[1;35m";
inline constexpr std::string_view kCyan = "\x1b[1;36m";
inline constexpr std::string_view kWhite = "\x1b[1;37m";
inline constexpr std::string_view kNormal = "\x1b[0m";
inline constexpr std::string_view kEraseLine = "\r\x1b[K";

inline constexpr std::string_view kCallerName = "JOHN SMITH";

// Joins the pieces of an expected screen.
inline std::string Screen(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

// Screen() followed by the line end.
inline std::string Line(std::initializer_list<std::string_view> pieces) {
  return Screen(pieces) + "\r\n";
}

// What the views send for their title box `title`: the screen clear, the three box lines
// (cyan with colour) and an empty line.
inline std::string TitleBoxScreen(std::string_view title, bool color) {
  const std::string bars(title.size() + 2, '\xC4');
  return Screen({kClear, color ? kCyan : ""}) + Line({"\xDA", bars, "\xBF"}) +
         Line({"\xB3 ", title, " \xB3"}) + Line({"\xC0", bars, "\xD9"}) + Line({});
}

// The colour code for a caller with colour, nothing for one without.
struct ColorText {
  bool color;
  std::string_view operator()(std::string_view code) const { return color ? code : ""; }
};

// A puzzle with `text`, the positions `revealed` uncovered.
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

inline UserRecord Player(std::string_view name, std::int16_t score) {
  UserRecord record = FreshUserRecord(NameText(PadName(name)));
  record.Score = score;
  return record;
}

// How many entries (each starting with `entry_mark`) were sent before each More prompt.
inline std::vector<int> EntriesBeforeEachPause(const std::string& sent,
                                               std::string_view entry_mark) {
  std::vector<int> pauses;
  int entries = 0;
  for (std::size_t at = 0; at < sent.size();) {
    std::size_t next_entry = sent.find(entry_mark, at);
    std::size_t next_more = sent.find("More? (Y/N/NS)", at);
    if (next_more != std::string::npos &&
        (next_entry == std::string::npos || next_more < next_entry)) {
      pauses.push_back(entries);
      at = next_more + 1;
    } else if (next_entry != std::string::npos) {
      ++entries;
      at = next_entry + 1;
    } else {
      break;
    }
  }
  return pauses;
}

class ViewTest : public ::testing::Test {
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
    Door.CallerRecord = FreshUserRecord(Kit.CallerName);
    // As the menu leaves it: its input set 1, the line end after it added one.
    Kit.LinesSincePause = 2;
  }
  void TearDown() override {
    Kit.line = nullptr;
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
  }

  void WritePuzzles(const std::vector<PhraseRecord>& puzzles) {
    std::string bytes;
    for (const PhraseRecord& puzzle : puzzles) {
      const PhraseRecordBytes record = EncodePhraseRecord(puzzle);
      bytes.append(record.begin(), record.end());
    }
    testing::WriteBytes(dir_.File("WORDS.DAT"), bytes);
  }
  static std::string UserBytes(const std::vector<UserRecord>& players) {
    std::string bytes;
    for (const UserRecord& player : players) {
      const UserRecordBytes record = EncodeUserRecord(player);
      bytes.append(record.begin(), record.end());
    }
    return bytes;
  }
  // USERS.DAT with `players`; the caller is the one at `caller_number` (its record in memory
  // becomes that record).
  void WritePlayers(const std::vector<UserRecord>& players, int caller_number) {
    testing::WriteBytes(dir_.File("USERS.DAT"), UserBytes(players));
    Door.CallerRecord = players[static_cast<std::size_t>(caller_number)];
    Kit.CallerName = std::string(NameText(Door.CallerRecord.UserName));
    Door.CallerRecordNumber = caller_number;
  }
  // Each answer typed at a prompt, ended with Enter.
  void TypeAnswers(std::initializer_list<std::string_view> answers) {
    for (std::string_view answer : answers) {
      line.Type(answer);
      line.Type("\r");
    }
  }
  std::string UsersFile() { return testing::ReadBytes(dir_.File("USERS.DAT")); }

  // The closing PressEnter with the Enter key as its answer.
  std::string PressEnterText() const {
    if (Kit.ColorCapable) {
      return Screen(
          {kCrLf, kYellow, "Press (Enter) to continue: ", kGreen, kNormal, kEraseLine, kNormal});
    }
    return Screen({kCrLf, "Press (Enter) to continue: ", "\r", std::string(27, ' '), "\r"});
  }
  // The More prompt answered with `typed` (its keys echoed) and Enter.
  std::string MoreText(std::string_view typed) const {
    if (Kit.ColorCapable) {
      return Screen({kYellow, "More? (Y/N/NS)  ", kGreen, kNormal, typed, kEraseLine, kNormal});
    }
    return Screen({"More? (Y/N/NS)  ", typed, "\r", std::string(16 + typed.size(), ' '), "\r"});
  }

  MemoryLine line;
  testing::TempDir dir_;

 private:
  std::string old_cwd_;
};

}  // namespace kwazzle::view_test
