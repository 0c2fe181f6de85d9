#include "common/user_record.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

// JOHN SMITH, 122226, score -5 (0xFFFB), 3 discs, puzzles 1, 8 and 80 tried.
const UserRecordBytes kJohn = {
    'J', 'O', 'H', 'N', ' ', 'S', 'M', 'I', 'T', 'H', ' ', ' ', ' ', ' ', ' ', ' ',  // name
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',                                    //
    6, '1', '2', '2', '2', '2', '6', 'x', 'y',  // LastDate with leftovers after its length
    0xFB, 0xFF,                                 // Score
    3,                                          // BonusDiscs
    0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0x80,         // TriedToday
};

TEST(UserRecordTest, DecodesEveryField) {
  UserRecord r = DecodeUserRecord(kJohn);
  EXPECT_EQ(NameText(r.UserName), "JOHN SMITH               ");
  EXPECT_EQ(LastDateText(r), "122226");
  EXPECT_EQ(r.Score, -5);
  EXPECT_EQ(r.BonusDiscs, 3);
  EXPECT_TRUE(Set80Has(r.TriedToday, 1));
  EXPECT_TRUE(Set80Has(r.TriedToday, 8));
  EXPECT_TRUE(Set80Has(r.TriedToday, 80));
  EXPECT_FALSE(Set80Has(r.TriedToday, 2));
}

TEST(UserRecordTest, WritesBackTheSameBytes) {
  EXPECT_EQ(EncodeUserRecord(DecodeUserRecord(kJohn)), kJohn);
}

TEST(UserRecordTest, FreshRecordOfANewPlayer) {
  UserRecordBytes b = EncodeUserRecord(FreshUserRecord("BOB"));
  UserRecordBytes expected{};
  for (int i = 0; i < 25; ++i) expected[i] = ' ';
  expected[0] = 'B';
  expected[1] = 'O';
  expected[2] = 'B';
  expected[25] = 6;
  for (int i = 26; i < 32; ++i) expected[i] = '0';
  EXPECT_EQ(b, expected);
}

TEST(UserRecordTest, DamagedDateLengthNeverReadsPastItsPlaces) {
  UserRecordBytes b = kJohn;
  b[25] = 200;
  EXPECT_EQ(LastDateText(DecodeUserRecord(b)), "122226xy");
}

TEST(UserRecordTest, SettingADateKeepsTheLeftovers) {
  UserRecord r = DecodeUserRecord(kJohn);
  SetLastDate(r, "010227");
  UserRecordBytes b = EncodeUserRecord(r);
  EXPECT_EQ(std::string(b.begin() + 25, b.begin() + 34), std::string("\x06" "010227xy"));
  SetLastDate(r, "");
  EXPECT_EQ(LastDateText(r), "");
}

}  // namespace
}  // namespace kwazzle
