// Whole-file reading and writing of USERS.DAT, for the tools and the door's scoreboard.
#pragma once

#include <string>
#include <vector>

#include "common/io_status.h"
#include "common/user_record.h"

namespace kwazzle {

inline constexpr const char* kUserFileName = "USERS.DAT";

// Every byte of the file in one string sized to it, read under a shared lock on the whole
// file, so that no door's write of a record is seen half done (the doors write under an
// exclusive lock). A file whose length is not a whole number of records gives a read error
// (100) after its whole records have been put in `bytes`.
IoStatus ReadUserFileBytes(const std::string& path, std::string& bytes);

// Every record, in file order (ReadUserFileBytes, decoded).
IoStatus LoadUserFile(const std::string& path, std::vector<UserRecord>& out);

// Record `index` of a USERS.DAT image holding at least index + 1 whole records.
UserRecord UserRecordIn(const std::string& bytes, std::size_t index);

// The file's bytes for a list of records.
std::string EncodeUserFile(const std::vector<UserRecord>& records);

}  // namespace kwazzle
