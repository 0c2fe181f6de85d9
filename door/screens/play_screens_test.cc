// The screens of puzzle play: a turn with its countdown mid-way and the screen after a wrong
// key, long phrases wrapped over several lines, and a solve that wins a bonus disc.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/name_field.h"
#include "door/testing/screen_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using namespace std::chrono_literals;
using PlayScreens = ScreenTest;

// The positions (from 1) of `text` that hold one of `letters`.
std::vector<int> PositionsOf(std::string_view text, std::string_view letters) {
  std::vector<int> positions;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (letters.find(text[i]) != std::string_view::npos)
      positions.push_back(static_cast<int>(i) + 1);
  }
  return positions;
}

// `text` with every position uncovered except those holding one of `hidden`.
PhraseRecord AllBut(std::string_view text, std::string_view hidden) {
  std::vector<int> shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (hidden.find(text[i]) == std::string_view::npos) shown.push_back(static_cast<int>(i) + 1);
  }
  return Puzzle(text, shown);
}

TEST_P(PlayScreens, CountdownMidwayAndAWrongKey) {
  PhraseRecord puzzle = Puzzle("HELLO, WORLD", PositionsOf("HELLO, WORLD", "LO"));
  puzzle.AttemptCount = 3;
  puzzle.LastAttemptBy = PadName("MARY JONES");
  board_.Write("WORDS.DAT", WordsBytes({puzzle}));
  line.Type(" 1\r");
  line.PictureAt("turn_countdown", "(7) ");
  line.Pause(4500ms);
  line.Type("Z");
  line.PictureAt("turn_wrong_key", "Number or Command? ");
  line.Type("q\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"turn_countdown", "turn_wrong_key"});
  ExpectEverythingSeen();
}

TEST_P(PlayScreens, LongPhrasesWrapOverSeveralLines) {
  board_.Write("WORDS.DAT",
               WordsBytes(std::vector<std::string>{
                   "A STITCH IN TIME SAVES NINE, BUT A BIRD IN THE HAND IS WORTH TWO IN THE BUSH",
                   std::string(40, 'W') + std::string(40, '7')}));
  line.Type(" 1\r");
  line.PictureAt("long_phrase", " seconds to guess a letter: ");
  line.Type("Q2\r");
  line.PictureAt("long_word", " seconds to guess a letter: ");
  line.Type("Qq\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"long_phrase", "long_word"});
  ExpectEverythingSeen();
}

TEST_P(PlayScreens, ASolveWinsADisc) {
  board_.Write("WORDS.DAT", WordsBytes({AllBut("HAPPY BIRTHDAY", "HP")}));
  line.Type(" 1\rhp");
  line.PictureAt("solve", " for solving the phrase");
  line.Type("q\r");
  ASSERT_EQ(Visit(), 0);
  ExpectPinned({"solve"});
  ExpectEverythingSeen();
}

KWAZZLE_SCREEN_TEST_SUITE(PlayScreens);

}  // namespace
}  // namespace kwazzle::door_test
