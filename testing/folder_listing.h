// What a run left in a folder, for tests that check no stray file stayed behind.
#pragma once

#include <set>
#include <string>

namespace kwazzle::testing {

// The names of the entries directly in `dir` (files and folders alike).
std::set<std::string> FileNamesIn(const std::string& dir);

}  // namespace kwazzle::testing
