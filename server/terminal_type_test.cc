#include "server/terminal_type.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(TerminalType, CharsetByFamily) {
  struct Case {
    const char* type;
    Charset charset;
  };
  const Case cases[] = {
      {"ANSI", Charset::kCp437},          {"ansi-bbs", Charset::kCp437},
      {"SyncTERM", Charset::kCp437},      {"PC-ANSI", Charset::kCp437},
      {"NetRunner", Charset::kCp437},     {"XTERM", Charset::kUtf8},
      {"xterm-256color", Charset::kUtf8}, {"screen-256color", Charset::kUtf8},
      {"tmux-256color", Charset::kUtf8},  {"LINUX", Charset::kUtf8},
      {"PuTTY", Charset::kUtf8},          {"VT100", Charset::kUnknown},
      {"DUMB", Charset::kUnknown},        {"", Charset::kUnknown},
      {"ANSIX", Charset::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(CharsetOfTerminal(c.type), c.charset);
  }
}

TEST(TerminalType, OnlyDumbTerminalsGoWithoutColour) {
  EXPECT_TRUE(IsPlainTerminal("DUMB"));
  EXPECT_TRUE(IsPlainTerminal("dumb"));
  EXPECT_FALSE(IsPlainTerminal("ANSI"));
  EXPECT_FALSE(IsPlainTerminal(""));
}

}  // namespace
}  // namespace kwazzle
