// Whole-file reading and writing of USERS.DAT, for the tools and the door's scoreboard.
#pragma once

#include <string>
#include <vector>

#include "common/io_status.h"
#include "common/user_record.h"

namespace kwazzle {

inline constexpr const char* kUserFileName = "USERS.DAT";

// Every record, in file order. A file whose length is not a whole number of records gives a
// read error (100) after its whole records have been put in `out`.
IoStatus LoadUserFile(const std::string& path, std::vector<UserRecord>& out);

// The file's bytes for a list of records.
std::string EncodeUserFile(const std::vector<UserRecord>& records);

}  // namespace kwazzle
