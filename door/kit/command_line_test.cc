// The door's command line parsed: requests, options in their two forms, and refusals.
#include "door/kit/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kwazzle {
namespace {

using Request = DoorCommandLine::Request;
using Args = std::vector<std::string>;

TEST(DoorCommandLine, RequestsAndPositionals) {
  struct Case {
    Args args;
    Request request;
    Args positional;
  };
  const Case cases[] = {
      {{"KWAZZLE.CNF", "/bbs/node1"}, Request::kRun, {"KWAZZLE.CNF", "/bbs/node1"}},
      {{"KWAZZLE.CNF", "/bbs/node1", "LOCAL"},
       Request::kRun,
       {"KWAZZLE.CNF", "/bbs/node1", "LOCAL"}},
      {{}, Request::kRun, {}},
      {{"--help"}, Request::kHelp, {}},
      {{"-h", "--bogus"}, Request::kHelp, {}},
      {{"KWAZZLE.CNF", "--version"}, Request::kVersion, {"KWAZZLE.CNF"}},
      // Not options: a lone dash, a negative number, anything after "--".
      {{"-", "-5", "--", "--help", "-x"}, Request::kRun, {"-", "-5", "--help", "-x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const DoorCommandLine line = ParseDoorCommandLine(c.args);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.positional, c.positional);
    EXPECT_EQ(line.error, "");
  }
}

TEST(DoorCommandLine, OptionsInBothForms) {
  const DoorCommandLine line =
      ParseDoorCommandLine({"--socket=5", "KWAZZLE.CNF", "--minutes", "254", "/bbs/node1",
                            "--pcboard-time=seconds", "--exit-pause", "0", "--own-connection"});
  EXPECT_EQ(line.request, Request::kRun);
  EXPECT_EQ(line.positional, (Args{"KWAZZLE.CNF", "/bbs/node1"}));
  EXPECT_EQ(line.socket, 5);
  EXPECT_EQ(line.minutes, 254);
  EXPECT_EQ(line.pcboard_seconds, true);
  EXPECT_EQ(line.exit_pause_ms, 0);
  EXPECT_EQ(line.own_connection, true);

  const DoorCommandLine none = ParseDoorCommandLine({"A", "B"});
  EXPECT_FALSE(none.socket || none.minutes || none.pcboard_seconds || none.exit_pause_ms ||
               none.own_connection);
  EXPECT_EQ(ParseDoorCommandLine({"--minutes=-3"}).minutes, -3);
  EXPECT_EQ(ParseDoorCommandLine({"--pcboard-time=minutes"}).pcboard_seconds, false);
}

TEST(DoorCommandLine, RefusalsNameTheArgument) {
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"KWAZZLE.CNF", "/bbs/node1", "-x"}, "unknown option '-x'"},
      {{"--Help"}, "unknown option '--Help'"},
      {{"--socket"}, "option '--socket' needs a value"},
      {{"--socket=abc"}, "option '--socket' needs a descriptor number, not 'abc'"},
      {{"--socket=-1"}, "option '--socket' needs a descriptor number, not '-1'"},
      {{"--minutes="}, "option '--minutes' needs a number, not ''"},
      {{"--exit-pause=70000"},
       "option '--exit-pause' needs milliseconds from 0 to 60000, not '70000'"},
      {{"--pcboard-time=hours"}, "option '--pcboard-time' is 'seconds' or 'minutes', not 'hours'"},
      {{"--own-connection=N"}, "option '--own-connection' takes no value"},
      // The refusal stays one line whatever the argument holds.
      {{std::string("--\xff\x01\nso")}, "unknown option '--\xff??so'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const DoorCommandLine line = ParseDoorCommandLine(c.args);
    EXPECT_EQ(line.request, Request::kRefused);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace kwazzle
