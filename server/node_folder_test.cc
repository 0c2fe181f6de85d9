#include "server/node_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/temp_dir.h"

namespace kwazzle {
namespace {

// The tests work in a fresh door folder, as the server does in its own.
class NodeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override { std::filesystem::current_path(before_); }

  testing::TempDir dir_;
  std::filesystem::path before_;
};

TEST(Door32Text, ElevenLinesForTheDoor) {
  DropInfo info{.SocketHandle = 3,
                .UserNumber = 12,
                .Name = "JOHN SMITH",
                .Minutes = 45,
                .Ansi = true,
                .Node = 7};
  EXPECT_EQ(Door32Text(info),
            "2\r\n3\r\n115200\r\nkzserve 1.0.0\r\n12\r\nJOHN SMITH\r\nJOHN SMITH\r\n10\r\n45\r\n"
            "1\r\n7\r\n");
  info.Ansi = false;
  EXPECT_TRUE(Door32Text(info).ends_with("\r\n45\r\n0\r\n7\r\n"));
}

TEST_F(NodeFolderTest, FreshFolderWithOnlyTheDropFile) {
  std::filesystem::create_directory("NODE2");
  testing::WriteBytes("NODE2/PCBOARD.SYS", "left from an earlier call");
  testing::WriteBytes("NODE2/DOOR32.SYS", "old");
  std::filesystem::create_directory("NODE2/empty");
  DropInfo info{.Name = "MARY", .Node = 2};
  std::string path;
  IoStatus status = PrepareNodeFolder(info, path);
  ASSERT_TRUE(status.ok()) << RunTimeErrorLine(status);
  EXPECT_EQ(path, "NODE2/DOOR32.SYS");
  EXPECT_EQ(testing::ReadBytes(path), Door32Text(info));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("NODE2")) ++entries;
  EXPECT_EQ(entries, 1);

  // A first call makes the folder.
  ASSERT_TRUE(PrepareNodeFolder(DropInfo{.Name = "ANN", .Node = 5}, path).ok());
  EXPECT_EQ(path, "NODE5/DOOR32.SYS");
}

TEST_F(NodeFolderTest, LinksAreNeverFollowed) {
  testing::TempDir elsewhere;
  testing::WriteBytes(elsewhere.File("keep.txt"), "precious");
  std::filesystem::create_directory_symlink(elsewhere.path(), "NODE1");
  std::string path;
  IoStatus status = PrepareNodeFolder(DropInfo{.Name = "MARY", .Node = 1}, path);
  EXPECT_EQ(status.detail, "not a folder");
  EXPECT_EQ(testing::ReadBytes(elsewhere.File("keep.txt")), "precious");
  EXPECT_FALSE(testing::PathExists(elsewhere.File("DOOR32.SYS")));

  // A link inside the folder is removed, not written through.
  std::filesystem::create_directory("NODE3");
  std::filesystem::create_symlink(elsewhere.File("keep.txt"), "NODE3/DOOR32.SYS");
  ASSERT_TRUE(PrepareNodeFolder(DropInfo{.Name = "MARY", .Node = 3}, path).ok());
  EXPECT_EQ(testing::ReadBytes(elsewhere.File("keep.txt")), "precious");
  EXPECT_FALSE(std::filesystem::is_symlink("NODE3/DOOR32.SYS"));
}

TEST_F(NodeFolderTest, AFileInTheFolderPlaceIsAClearError) {
  testing::WriteBytes("NODE4", "not a folder");
  std::string path;
  IoStatus status = PrepareNodeFolder(DropInfo{.Name = "MARY", .Node = 4}, path);
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.file, "NODE4");
  EXPECT_EQ(testing::ReadBytes("NODE4"), "not a folder");
}

}  // namespace
}  // namespace kwazzle
