#include "common/user_file.h"

#include <algorithm>

#include "common/record_file.h"

namespace kwazzle {

IoStatus LoadUserFile(const std::string& path, std::vector<UserRecord>& out) {
  out.clear();
  std::string bytes;
  IoStatus status = ReadWholeFile(path, bytes);
  if (!status.ok()) return status;
  std::vector<std::string> pieces;
  status = SplitRecords(bytes, kUserRecordSize, path, pieces);
  out.reserve(pieces.size());
  for (const std::string& piece : pieces) {
    UserRecordBytes raw;
    std::copy_n(piece.begin(), kUserRecordSize, raw.begin());
    out.push_back(DecodeUserRecord(raw));
  }
  return status;
}

std::string EncodeUserFile(const std::vector<UserRecord>& records) {
  std::string bytes;
  bytes.reserve(records.size() * kUserRecordSize);
  for (const UserRecord& r : records) {
    UserRecordBytes raw = EncodeUserRecord(r);
    bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size());
  }
  return bytes;
}

}  // namespace kwazzle
