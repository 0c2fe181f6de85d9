// The 47-byte player record of USERS.DAT.
//
//   offset size field       encoding
//   0      25   UserName    characters, blank-filled on the right, no length byte
//   25     9    LastDate    ShortString[8]: byte 25 the length, 26..33 the characters (MMDDYY)
//   34     2    Score       signed 16-bit, little-endian
//   36     1    BonusDiscs  unsigned 8-bit
//   37     10   TriedToday  Set80 of puzzle numbers tried on LastDate
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/name_field.h"
#include "common/set80.h"

namespace kwazzle {

inline constexpr std::size_t kUserRecordSize = 47;
using UserRecordBytes = std::array<std::uint8_t, kUserRecordSize>;

struct UserRecord {
  NameField UserName{};
  // Kept as stored, length byte and all eight places, so that a record read and written back
  // keeps every byte; LastDateText gives its meaning.
  std::uint8_t LastDateLength = 0;
  std::array<char, 8> LastDateChars{};
  std::int16_t Score = 0;
  std::uint8_t BonusDiscs = 0;
  Set80 TriedToday{};
};

UserRecord DecodeUserRecord(const UserRecordBytes& bytes);
UserRecordBytes EncodeUserRecord(const UserRecord& record);

// A new player's record: the name, "000000", score 0, no discs, nothing tried.
UserRecord FreshUserRecord(std::string_view caller_name);

// The date's characters; a length byte above 8 is read as 8.
std::string LastDateText(const UserRecord& record);
// Store the first 8 characters of `date`; the places after them keep what they held.
void SetLastDate(UserRecord& record, std::string_view date);

}  // namespace kwazzle
