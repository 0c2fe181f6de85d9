#include "common/door_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/exit_codes.h"
#include "testing/temp_dir.h"

namespace kwazzle {
namespace {

struct ConfigCase {
  const char* name;
  std::string text;
  DoorConfig expected;
};

// The commented sample that ships with the programs reads as the defaults, remarks and all.
TEST(DoorConfigTest, TheShippedSampleReadsAsTheDefaults) {
  DoorConfig config;
  config.PhraseCount = config.GuessSeconds = config.SolvePoints = config.MaxBonusDiscs =
      config.DailyLimit = -1;
  IoStatus status = ReadDoorConfig(testing::SourcePath("data/KWAZZLE.CNF"), config);
  ASSERT_TRUE(status.ok()) << status.detail;
  EXPECT_EQ(config.PhraseCount, 80);
  EXPECT_EQ(config.GuessSeconds, 10);
  EXPECT_EQ(config.SolvePoints, 5);
  EXPECT_EQ(config.MaxBonusDiscs, 5);
  EXPECT_EQ(config.DailyLimit, 0);
}

TEST(DoorConfigTest, ReadsTheFiveSettings) {
  const ConfigCase cases[] = {
      {"complete file", "I\r\n80\r\n10\r\n5\r\n5\r\n0\r\n", {80, 10, 5, 5, 0}},
      {"only the kit line", "I\r\n", {80, 10, 5, 5, 0}},
      {"kit line without line end", "I", {80, 10, 5, 5, 0}},
      {"one setting", "I\r\n20\r\n", {20, 10, 5, 5, 0}},
      {"empty line skipped", "I\r\n\r\n20\r\n", {20, 10, 5, 5, 0}},
      {"blank line at the end reads 0", "I\r\n80\r\n15\r\n\r\n", {80, 15, 0, 5, 0}},
      {"remark after the number", "I\r\n80 puzzles\r\n12 secs\r\n", {80, 12, 5, 5, 0}},
      {"hex and signs", "I\r\n$14\r\n+7\r\n-3\r\n$a\r\n-3\r\n", {20, 7, -3, 10, -3}},
      {"CR alone ends lines", "I\r20\r9\r", {20, 9, 5, 5, 0}},
      {"LF alone ends lines", "I\n20\n9\n3\n2\n1\n", {20, 9, 3, 2, 1}},
      {"Ctrl-Z ends the file", "I\r\n20\r\n\x1A" "9\r\n", {20, 10, 5, 5, 0}},
      {"tabs count as blanks", "I\r\n\t 30\t\r\n", {30, 10, 5, 5, 0}},
      {"lines after the sixth ignored", "I\r\n1\r\n2\r\n3\r\n4\r\n5\r\nzz\r\n", {1, 2, 3, 4, 5}},
      {"empty file", "", {80, 10, 5, 5, 0}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    DoorConfig config;
    IoStatus status = ParseDoorConfig(c.text, "KWAZZLE.CNF", config);
    ASSERT_TRUE(status.ok()) << status.detail;
    EXPECT_EQ(config.PhraseCount, c.expected.PhraseCount);
    EXPECT_EQ(config.GuessSeconds, c.expected.GuessSeconds);
    EXPECT_EQ(config.SolvePoints, c.expected.SolvePoints);
    EXPECT_EQ(config.MaxBonusDiscs, c.expected.MaxBonusDiscs);
    EXPECT_EQ(config.DailyLimit, c.expected.DailyLimit);
  }
}

TEST(DoorConfigTest, BadNumbersAreReadErrorsNamingTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"I\r\n80\r\n8O\r\n", "line 3"},
      {"I\r\n$\r\n", "line 2"},
      {"I\r\n\r\n\r\n-\r\n", "line 4"},
      {"I\r\n40000\r\n", "line 2"},
      {"I\r\n12,\r\n", "line 2"},
  };
  for (const auto& [text, line] : cases) {
    SCOPED_TRACE(text);
    DoorConfig config;
    IoStatus status = ParseDoorConfig(text, "KWAZZLE.CNF", config);
    EXPECT_EQ(status.code, kExitBadNumber);
    EXPECT_NE(status.detail.find(line), std::string::npos) << status.detail;
  }
}

TEST(DoorConfigTest, TheLoaderReadsOnlyTheFirstSetting) {
  DoorConfig config;
  EXPECT_TRUE(ParseDoorConfig("I\r\n30\r\nbad\r\n", "X", config, 1).ok());
  EXPECT_EQ(config.PhraseCount, 30);
  EXPECT_EQ(config.GuessSeconds, 10);
}

TEST(DoorConfigTest, MissingFileIsFileNotFound) {
  DoorConfig config;
  EXPECT_EQ(ReadDoorConfig("/nonexistent-kwazzle-dir/KWAZZLE.CNF", config).code,
            kExitPathNotFound);
  EXPECT_EQ(ReadDoorConfig("./no-such-kwazzle.cnf", config).code, kExitFileNotFound);
}

TEST(DoorConfigTest, OnlyARegularFileIsReadAndOnlyItsStart) {
  testing::TempDir dir;
  DoorConfig config;
  // A FIFO nobody writes would hang the door before the visit; /dev/zero would be read until
  // memory ran out.
  ASSERT_EQ(mkfifo(dir.File("FIFO.CNF").c_str(), 0600), 0);
  for (const std::string& path : {dir.File("FIFO.CNF"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const IoStatus status = ReadDoorConfig(path, config);
    EXPECT_EQ(status.code, kExitAccessDenied);
    EXPECT_EQ(status.file, path);
    EXPECT_EQ(status.detail, "not a regular file");
  }
  // A number past the limit is never reached.
  testing::WriteBytes(dir.File("BIG.CNF"),
                      "I\r\n" + std::string(kConfigReadLimit, '\n') + "20\r\n");
  config = DoorConfig{};
  ASSERT_TRUE(ReadDoorConfig(dir.File("BIG.CNF"), config).ok());
  EXPECT_EQ(config.PhraseCount, 0);
}

TEST(DoorConfigTest, KitLineIsTheFirstLine) {
  EXPECT_EQ(KitLineOf("h serial\r\n80\r\n"), "h serial");
  EXPECT_EQ(KitLineOf("P\n80\n"), "P");
  EXPECT_EQ(KitLineOf(""), "");
}

}  // namespace
}  // namespace kwazzle
