// The manager's in-memory copy of USERS.DAT and the save's clean-out rules.
#pragma once

#include <vector>

#include "common/user_record.h"
#include "sysop/command_letters.h"

namespace kwazzle {

// Entry i (shown as i + 1) is the record at file position i. The table grows to whatever the
// file holds: a file of more than 200 records is loaded, edited and saved whole, since a
// fixed table would have to drop the rest on saving.
struct UserTable {
  std::vector<UserRecord> Entries;
  std::vector<bool> Deleted;  // one mark per entry, all clear after loading
};

UserTable MakeUserTable(std::vector<UserRecord> records);

// The records the save writes, in table order: bonus discs cleared when Rid_Bonus_Discs is
// set; entries of score 0 (when Delete_zero_scores is set) and deleted entries left out, each
// once. Later records move up with no gap.
std::vector<UserRecord> RecordsToSave(const UserTable& table, const SysopFlags& flags);

}  // namespace kwazzle
