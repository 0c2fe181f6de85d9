#include "common/replace_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "common/exit_codes.h"
#include "testing/folder_listing.h"
#include "testing/temp_dir.h"

namespace kwazzle {
namespace {

using testing::FileNamesIn;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A process number nobody has: a child's, once it has ended.
pid_t GonePid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(ReplaceFileTest, TheNewFileHasNoNameUntilItIsComplete) {
  TempDir dir;
  const std::string path = dir.File("USERS.DAT");
  WriteBytes(path, "old");
  chmod(path.c_str(), 0640);
  std::set<std::string> seen_meanwhile;
  const IoStatus status = ReplaceFileStreamed(path, [&](int fd) {
    IoStatus written = WriteAll(fd, "new ", path);
    seen_meanwhile = FileNamesIn(dir.path());  // a program killed here leaves this
    return written.ok() ? WriteAll(fd, "bytes", path) : written;
  });
  ASSERT_TRUE(status.ok()) << RunTimeErrorLine(status);
  EXPECT_EQ(seen_meanwhile, std::set<std::string>{"USERS.DAT"});
  EXPECT_EQ(ReadBytes(path), "new bytes");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(FileNamesIn(dir.path()), std::set<std::string>{"USERS.DAT"});
}

TEST(ReplaceFileTest, AFailedWriteLeavesTheFormerFileAndNothingElse) {
  TempDir dir;
  const std::string path = dir.File("BLT5");
  WriteBytes(path, "former");
  const IoStatus status = ReplaceFileStreamed(path, [&](int fd) {
    WriteAll(fd, "half", path);
    return IoFailed(kExitWriteError, path, "write", "No space left on device");
  });
  EXPECT_EQ(status.code, kExitWriteError);
  EXPECT_EQ(ReadBytes(path), "former");
  EXPECT_EQ(FileNamesIn(dir.path()), std::set<std::string>{"BLT5"});

  const IoStatus no_folder = ReplaceFileWith(dir.File("missing/BLT5"), "x");
  EXPECT_EQ(no_folder.code, kExitPathNotFound);
  EXPECT_EQ(no_folder.file, dir.File("missing/BLT5"));
}

TEST(ReplaceFileTest, NewFilesOfWritersThatAreGoneAreRemoved) {
  TempDir dir;
  const std::string path = dir.File("PCBOARD.SYS");
  const std::string gone = "PCBOARD.SYS.new-" + std::to_string(GonePid());
  const std::set<std::string> kept = {
      "PCBOARD.SYS.new-1",                                  // its writer still runs
      "USERS.DAT.new-" + std::to_string(GonePid()),         // another file's
      "PCBOARD.SYS.new-12x",                                // not a name of ours
      "PCBOARD.SYS.old",
  };
  WriteBytes(dir.File(gone), "left by a killed door");
  for (const std::string& name : kept) WriteBytes(dir.File(name), "x");
  ASSERT_TRUE(ReplaceFileWith(path, "door information").ok());
  std::set<std::string> expected = kept;
  expected.insert("PCBOARD.SYS");
  EXPECT_EQ(FileNamesIn(dir.path()), expected);
  EXPECT_EQ(ReadBytes(path), "door information");
}

}  // namespace
}  // namespace kwazzle
