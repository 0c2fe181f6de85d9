// The standard options of the programs: the rule in-process, and the real programs run
// as processes, each answering --help, -h, --version and refusing unknown options without
// touching a file of the folder.
#include "common/tool_options.h"

#include <sstream>

#include <gtest/gtest.h>

#include "common/version.h"
#include "testing/folder_listing.h"
#include "testing/run_process.h"
#include "testing/temp_dir.h"

namespace kwazzle {
namespace {

using testing::BinPath;
using testing::ProcessResult;
using testing::ProcessRun;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(ToolOptionsTest, OnlyTheStandardOptionsAndOptionLookingArgumentsAreAnswered) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> code;
    std::string out;
    std::string err;
  };
  const std::string version = "kzx (Kwazzle) " + std::string(kKwazzleVersion) + "\n";
  const Case cases[] = {
      {{}, std::nullopt, "", ""},
      {{"--help"}, 0, "USAGE\n", ""},
      {{"-h", "more"}, 0, "USAGE\n", ""},
      {{"--version"}, 0, version, ""},
      {{"--verbose"}, 2, "", "kzx: unknown option '--verbose'\nUSAGE\n"},
      {{"--"}, 2, "", "kzx: unknown option '--'\nUSAGE\n"},
      {{"-x"}, 2, "", "kzx: unknown option '-x'\nUSAGE\n"},
      {{"-UZB"}, 2, "", "kzx: unknown option '-UZB'\nUSAGE\n"},
      // The tools' own arguments, and names a sysop may really use, are left to the tool.
      {{"WORDS.TXT", "--help"}, std::nullopt, "", ""},
      {{"uzb"}, std::nullopt, "", ""},
      {{"/Z20"}, std::nullopt, "", ""},
      {{"-"}, std::nullopt, "", ""},
      {{"-5"}, std::nullopt, "", ""},
      {{"-.txt"}, std::nullopt, "", ""},
      {{"--help "}, 2, "", "kzx: unknown option '--help '\nUSAGE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    std::ostringstream out, err;
    EXPECT_EQ(AnswerStandardOptions("kzx", "USAGE\n", c.args, out, err), c.code);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

// The real tools: each answer on its own stream with its exit code, and the folder (holding
// the files a tool would read and write) exactly as it was.
TEST(ToolOptionsTest, EveryToolAnswersTheStandardOptionsAndTouchesNothing) {
  struct Case {
    const char* option;
    int exit_code;
    bool on_out;  // the answer is on standard output (else on standard error)
  };
  const Case cases[] = {
      {"--help", 0, true},   {"-h", 0, true},  {"--version", 0, true},
      {"--bulletin", 2, false}, {"-x", 2, false},
  };
  for (const char* program : {"kwazzle", "kzadd", "kzsysop", "kzblt", "kzserve"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + " " + c.option);
      TempDir dir;
      const std::string users(47, 'U');
      WriteBytes(dir.File("USERS.DAT"), users);
      WriteBytes(dir.File("WORDS.TXT"), "One\r\nTwo\r\n");
      WriteBytes(dir.File("KWAZZLE.CNF"), "I\r\n80\r\n");
      const auto before = testing::FileNamesIn(dir.path());

      ProcessRun run;
      run.program = BinPath(program);
      run.args = {c.option, "BLT5"};
      run.cwd = dir.path();
      run.input = "U\n5\n";
      ProcessResult r = testing::RunProcess(run);

      EXPECT_EQ(r.exit_code, c.exit_code);
      const std::string& answer = c.on_out ? r.out : r.err;
      const std::string& other = c.on_out ? r.err : r.out;
      EXPECT_EQ(other, "");
      if (std::string(c.option) == "--version") {
        EXPECT_EQ(answer, std::string(program) + " (Kwazzle) " + std::string(kKwazzleVersion) +
                              "\n");
      } else if (c.exit_code == 0) {
        EXPECT_NE(answer.find(program), std::string::npos) << answer;
      } else {
        EXPECT_TRUE(answer.starts_with(std::string(program) + ": unknown option '" + c.option +
                                       "'\n"))
            << answer;
      }
      EXPECT_EQ(testing::FileNamesIn(dir.path()), before);
      EXPECT_EQ(ReadBytes(dir.File("USERS.DAT")), users);
      EXPECT_EQ(ReadBytes(dir.File("WORDS.TXT")), "One\r\nTwo\r\n");
    }
  }
}

}  // namespace
}  // namespace kwazzle
