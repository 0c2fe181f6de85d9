// MoreCheck: when it pauses, what it shows, and how each answer sets the paging flags.
#include <gtest/gtest.h>

#include <string>

#include "door/view_pieces.h"
#include "door/views.h"
#include "door/testing/views_test_fixture.h"

namespace kwazzle::door_test {
namespace {

using MoreCheckTest = ViewTest;

TEST_F(MoreCheckTest, PausesOnlyOutsideOneTo22) {
  struct Case {
    std::int16_t lines;
    bool pauses;
  } cases[] = {
      {.lines = 1, .pauses = false}, {.lines = 2, .pauses = false}, {.lines = 22, .pauses = false},
      {.lines = 23, .pauses = true}, {.lines = 40, .pauses = true}, {.lines = 0, .pauses = true},
      {.lines = -5, .pauses = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    line.ClearSent();
    line.Type("\r");
    Kit.LinesSincePause = c.lines;
    MoreCheck();
    EXPECT_EQ(!line.sent().empty(), c.pauses);
    EXPECT_EQ(Kit.LinesSincePause, c.pauses ? 1 : c.lines);
    EXPECT_FALSE(Door.NonStop);
    EXPECT_FALSE(Door.StopListing);
  }
}

TEST_F(MoreCheckTest, ShowsThePromptAndErasesIt) {
  struct Case {
    bool color;
  } cases[] = {{.color = true}, {.color = false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    Kit.ColorCapable = c.color;
    line.ClearSent();
    line.Type("y\r");
    Kit.LinesSincePause = 23;
    MoreCheck();
    EXPECT_EQ(line.sent(), MoreText("y"));
  }
}

TEST_F(MoreCheckTest, EachAnswerSetsTheFlags) {
  struct Case {
    std::string_view typed;
    bool non_stop;
    bool stop_listing;
  } cases[] = {
      {.typed = "Y", .non_stop = false, .stop_listing = false},
      {.typed = "y", .non_stop = false, .stop_listing = false},
      {.typed = "", .non_stop = false, .stop_listing = false},
      {.typed = "   ", .non_stop = false, .stop_listing = false},
      {.typed = "maybe", .non_stop = false, .stop_listing = false},
      {.typed = "NS", .non_stop = true, .stop_listing = false},
      {.typed = "ns", .non_stop = true, .stop_listing = false},
      {.typed = "nSx", .non_stop = true, .stop_listing = false},
      {.typed = " ns", .non_stop = true, .stop_listing = false},
      {.typed = "C", .non_stop = true, .stop_listing = false},
      {.typed = "continue", .non_stop = true, .stop_listing = false},
      {.typed = "N", .non_stop = false, .stop_listing = true},
      {.typed = "n", .non_stop = false, .stop_listing = true},
      {.typed = "NX", .non_stop = false, .stop_listing = true},
      {.typed = "no", .non_stop = false, .stop_listing = true},
      // The kit cuts a trailing " NS" off the answer, leaving the first word.
      {.typed = "Y NS", .non_stop = false, .stop_listing = false},
      {.typed = "N NS", .non_stop = false, .stop_listing = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + std::string(c.typed) + "\"");
    Door.NonStop = false;
    Door.StopListing = false;
    line.Type(c.typed);
    line.Type("\r");
    Kit.LinesSincePause = 23;
    MoreCheck();
    EXPECT_EQ(Door.NonStop, c.non_stop);
    EXPECT_EQ(Door.StopListing, c.stop_listing);
  }
}

TEST_F(MoreCheckTest, ACallerWhoMustLeaveEndsTheListing) {
  line.HangUp();
  Kit.LinesSincePause = 23;
  MoreCheck();
  EXPECT_TRUE(Kit.ExitRequested);
  EXPECT_TRUE(Door.StopListing);
}

TEST_F(MoreCheckTest, ThePagingStepSkipsTheCheckWhenNonStop) {
  Kit.LinesSincePause = 30;
  Door.NonStop = true;
  EXPECT_FALSE(PagingStepEnds());
  EXPECT_EQ(line.sent(), "");

  Door.NonStop = false;
  line.Type("n\r");
  EXPECT_TRUE(PagingStepEnds());
}

}  // namespace
}  // namespace kwazzle::door_test
