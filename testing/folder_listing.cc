#include "testing/folder_listing.h"

#include <filesystem>

namespace kwazzle::testing {

std::set<std::string> FileNamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace kwazzle::testing
