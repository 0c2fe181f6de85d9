#include "server/account_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/temp_dir.h"

namespace kwazzle {
namespace {

constexpr std::string_view kHashA = "$y$j9T$abc$defghijklmnop";
constexpr std::string_view kHashB = "$y$j9T$xyz$0123456789./";

std::string FileOf(std::initializer_list<std::pair<const char*, std::string_view>> lines) {
  std::string bytes = "# kzserve accounts: NAME<TAB>PASSWORD HASH, one player a line\n";
  for (const auto& [name, hash] : lines)
    bytes += std::string(name) + "\t" + std::string(hash) + "\n";
  return bytes;
}

TEST(AccountFile, EncodeThenParseKeepsEveryAccount) {
  const std::vector<Account> accounts = {{"JOHN SMITH", std::string(kHashA)},
                                         {"O'BRIEN", std::string(kHashB)}};
  const std::string bytes = EncodeAccounts(accounts);
  EXPECT_EQ(bytes, FileOf({{"JOHN SMITH", kHashA}, {"O'BRIEN", kHashB}}));
  std::vector<Account> parsed;
  std::string fault;
  ASSERT_TRUE(ParseAccounts(bytes, parsed, fault)) << fault;
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[1].Name, "O'BRIEN");
  EXPECT_EQ(parsed[1].PasswordHash, kHashB);
  EXPECT_EQ(FindAccount(parsed, "JOHN SMITH"), &parsed[0]);
  EXPECT_EQ(FindAccount(parsed, "john smith"), nullptr);
}

TEST(AccountFile, ParseAcceptsRemarksBlankLinesAndNoFinalLineEnd) {
  std::vector<Account> parsed;
  std::string fault;
  ASSERT_TRUE(ParseAccounts("# remark\n\nJOHN\t$y$a$b\n# another\nMARY\t$y$c$d", parsed, fault));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[1].Name, "MARY");
  EXPECT_EQ(parsed[1].PasswordHash, "$y$c$d");
}

TEST(AccountFile, DamagedLinesAreRefusedNamingTheLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string fault;
  };
  const Case cases[] = {
      {"no tab", "# r\nJOHN $y$a$b\n", "line 2 is not a name, a tab and a password hash"},
      {"lower case name", "john\t$y$a$b\n", "line 1 is not a name, a tab and a password hash"},
      {"name too long", std::string(26, 'A') + "\t$y$a$b\n",
       "line 1 is not a name, a tab and a password hash"},
      {"control byte in name", "JO\x01HN\t$y$a$b\n",
       "line 1 is not a name, a tab and a password hash"},
      {"empty hash", "JOHN\t\n", "line 1 is not a name, a tab and a password hash"},
      {"hash with a blank", "JOHN\t$y$a b\n", "line 1 is not a name, a tab and a password hash"},
      {"hash not from crypt", "JOHN\tsecret\n", "line 1 is not a name, a tab and a password hash"},
      {"CR LF line end", "JOHN\t$y$a$b\r\n", "line 1 is not a name, a tab and a password hash"},
      {"a name twice", "JOHN\t$y$a$b\nMARY\t$y$a$b\nJOHN\t$y$c$d\n",
       "line 3 names JOHN a second time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Account> parsed = {{"LEFT", "$x"}};
    std::string fault;
    EXPECT_FALSE(ParseAccounts(c.bytes, parsed, fault));
    EXPECT_EQ(fault, c.fault);
    EXPECT_TRUE(parsed.empty());
  }
}

TEST(AccountFile, LoadOfMissingDamagedAndOversizedFiles) {
  testing::TempDir dir;
  const std::string path = dir.File("KZSERVE.ACC");
  std::vector<Account> accounts;
  EXPECT_TRUE(LoadAccounts(path, accounts).ok());
  EXPECT_TRUE(accounts.empty());

  testing::WriteBytes(path, "JOHN\t$y$a$b\nbroken\n");
  IoStatus damaged = LoadAccounts(path, accounts);
  EXPECT_EQ(damaged.code, 100);
  EXPECT_EQ(damaged.detail, "line 2 is not a name, a tab and a password hash");

  testing::WriteBytes(path, std::string(kAccountFileMaxBytes + 1, '#'));
  EXPECT_EQ(LoadAccounts(path, accounts).detail, "larger than 16 MB");

  ::unlink(path.c_str());
  ::mkdir(path.c_str(), 0755);
  EXPECT_EQ(LoadAccounts(path, accounts).detail, "not a regular file");
}

TEST(AccountFile, AddCreatesTheFileForItsOwnerAndKeepsEarlierAccounts) {
  testing::TempDir dir;
  const std::string path = dir.File("KZSERVE.ACC");
  IoStatus status;
  EXPECT_EQ(AddAccount(path, {"JOHN", std::string(kHashA)}, status), AddResult::kAdded);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(AddAccount(path, {"MARY", std::string(kHashB)}, status), AddResult::kAdded);
  EXPECT_EQ(AddAccount(path, {"JOHN", std::string(kHashB)}, status), AddResult::kNameTaken);
  EXPECT_EQ(testing::ReadBytes(path), FileOf({{"JOHN", kHashA}, {"MARY", kHashB}}));
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AccountFile, AddNeverWritesOverADamagedFile) {
  testing::TempDir dir;
  const std::string path = dir.File("KZSERVE.ACC");
  const std::string damaged = "JOHN\t$y$a$b\nMARY hand-edited\n";
  testing::WriteBytes(path, damaged);
  IoStatus status;
  EXPECT_EQ(AddAccount(path, {"ANN", std::string(kHashA)}, status), AddResult::kFailed);
  EXPECT_EQ(status.code, 100);
  EXPECT_EQ(testing::ReadBytes(path), damaged);
}

TEST(AccountFile, AddsFromManyProcessesAtOnceAreAllKept) {
  testing::TempDir dir;
  const std::string path = dir.File("KZSERVE.ACC");
  constexpr int kWriters = 8;
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    pid_t pid = ::fork();
    if (pid == 0) {
      IoStatus status;
      std::string name = "PLAYER " + std::to_string(i);
      ::_exit(AddAccount(path, {name, std::string(kHashA)}, status) == AddResult::kAdded ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<Account> accounts;
  ASSERT_TRUE(LoadAccounts(path, accounts).ok());
  EXPECT_EQ(accounts.size(), static_cast<std::size_t>(kWriters));
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_NE(FindAccount(accounts, "PLAYER " + std::to_string(i)), nullptr) << i;
  }
}

}  // namespace
}  // namespace kwazzle
