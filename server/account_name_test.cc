#include "server/account_name.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(AccountName, StoredFormOfTypedNames) {
  struct Case {
    std::string typed;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"John Smith", "JOHN SMITH"},
      {"  john   smith  ", "JOHN SMITH"},  // blanks at both ends dropped, inner runs made one
      {"o'brien", "O'BRIEN"},
      {"Mary-Ann J. Doe_2", "MARY-ANN J. DOE_2"},
      {"x", "X"},
      {std::string(25, 'a'), std::string(25, 'A')},
      {std::string(26, 'a'), std::nullopt},
      {"a" + std::string(30, ' ') + "b", "A B"},  // long only before the blanks are made one
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"...", std::nullopt},  // marks alone are no name
      {"JOHN\tSMITH", std::nullopt},
      {"JOHN\x1b[2J", std::nullopt},
      {"JOHN\xff", std::nullopt},
      {"J\xc3\xb6rg", std::nullopt},  // letters beyond ASCII
      {"../USERS.DAT", std::nullopt},
      {"A:B", std::nullopt},
      {std::string("AB\0C", 4), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(AccountName(c.typed), c.stored);
  }
}

}  // namespace
}  // namespace kwazzle
