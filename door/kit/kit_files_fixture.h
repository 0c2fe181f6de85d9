// A kit test in its own current folder (the error log, the caller log and the shown files are
// found there), with a door information record at hand.
#pragma once

#include <unistd.h>

#include <string>

#include "door/kit/kit_test_fixture.h"
#include "testing/temp_dir.h"

namespace kwazzle {

class KitFilesTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(home_.c_str()), 0);
    KitTest::TearDown();
  }

  // A record naming `name`, with colour when `color`, `minutes` left and node mark '7'.
  static std::string DoorInfoBytes(const std::string& name, bool color, int minutes = 30) {
    std::string bytes(128, ' ');
    bytes[11] = color ? 'Y' : 'N';
    bytes.replace(84, name.size(), name);
    bytes[109] = static_cast<char>(minutes & 0xff);
    bytes[110] = static_cast<char>(minutes >> 8);
    bytes[125] = '7';
    return bytes;
  }

  std::string Read(const std::string& name) { return testing::ReadBytes(dir.File(name)); }

  testing::TempDir dir;

 private:
  std::string home_;
};

}  // namespace kwazzle
