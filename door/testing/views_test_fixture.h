// The fixture of the views' tests: the door fixture as the menu leaves it, and the screen
// pieces the views send (title box, closing prompts, More pauses), named so that expected
// screens stay readable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/testing/door_fixture.h"
#include "door/testing/door_test_support.h"
#include "door/kit/kit.h"

namespace kwazzle::door_test {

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

class ViewTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // As the menu leaves it: its input set 1, the line end after it added one.
    Kit.LinesSincePause = 2;
  }

  // Each answer typed at a prompt, ended with Enter.
  void TypeAnswers(std::initializer_list<std::string_view> answers) {
    for (std::string_view answer : answers) {
      line.Type(answer);
      line.Type("\r");
    }
  }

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
};

}  // namespace kwazzle::door_test
