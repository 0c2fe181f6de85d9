#include "server/password_hash.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

TEST(PasswordHash, SaltedYescryptThatOnlyTheRightPasswordMatches) {
  std::optional<std::string> first = HashPassword("open sesame");
  std::optional<std::string> second = HashPassword("open sesame");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->starts_with("$y$"));
  EXPECT_EQ(first->find("open sesame"), std::string::npos);
  EXPECT_NE(*first, *second);  // a fresh salt each time
  EXPECT_TRUE(PasswordMatches("open sesame", *first));
  EXPECT_TRUE(PasswordMatches("open sesame", *second));
  EXPECT_FALSE(PasswordMatches("open sesame ", *first));
  EXPECT_FALSE(PasswordMatches("Open sesame", *first));
  EXPECT_FALSE(PasswordMatches("", *first));
}

TEST(PasswordHash, MalformedHashesMatchNothing) {
  for (const char* hash : {"", "*", "*0", "$y$", "$y$j9T$", "open sesame", "$9$zzz"}) {
    SCOPED_TRACE(hash);
    EXPECT_FALSE(PasswordMatches("open sesame", hash));
    EXPECT_FALSE(PasswordMatches("", hash));
  }
}

TEST(PasswordHash, ForgetOverwritesAndEmpties) {
  std::string password = "open sesame";
  const char* held = password.data();
  ForgetPassword(password);
  EXPECT_TRUE(password.empty());
  EXPECT_EQ(std::string(held, 11), std::string(11, '\0'));
}

}  // namespace
}  // namespace kwazzle
