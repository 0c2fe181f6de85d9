#include "common/user_record.h"

#include <algorithm>

namespace kwazzle {

UserRecord DecodeUserRecord(const UserRecordBytes& b) {
  UserRecord r;
  std::copy_n(b.begin(), kNameSize, r.UserName.begin());
  r.LastDateLength = b[25];
  std::copy_n(b.begin() + 26, 8, r.LastDateChars.begin());
  r.Score = static_cast<std::int16_t>(b[34] | (b[35] << 8));
  r.BonusDiscs = b[36];
  std::copy_n(b.begin() + 37, 10, r.TriedToday.begin());
  return r;
}

UserRecordBytes EncodeUserRecord(const UserRecord& r) {
  UserRecordBytes b{};
  std::copy_n(r.UserName.begin(), kNameSize, b.begin());
  b[25] = r.LastDateLength;
  std::copy_n(r.LastDateChars.begin(), 8, b.begin() + 26);
  auto score = static_cast<std::uint16_t>(r.Score);
  b[34] = static_cast<std::uint8_t>(score & 0xFF);
  b[35] = static_cast<std::uint8_t>(score >> 8);
  b[36] = r.BonusDiscs;
  std::copy_n(r.TriedToday.begin(), 10, b.begin() + 37);
  return b;
}

UserRecord FreshUserRecord(std::string_view caller_name) {
  UserRecord r;
  r.UserName = PadName(caller_name);
  SetLastDate(r, "000000");
  return r;
}

std::string LastDateText(const UserRecord& r) {
  std::size_t length = std::min<std::size_t>(r.LastDateLength, r.LastDateChars.size());
  return std::string(r.LastDateChars.data(), length);
}

void SetLastDate(UserRecord& r, std::string_view date) {
  std::size_t length = std::min(date.size(), r.LastDateChars.size());
  std::copy_n(date.begin(), length, r.LastDateChars.begin());
  r.LastDateLength = static_cast<std::uint8_t>(length);
}

}  // namespace kwazzle
