#include "sysop/user_table.h"

namespace kwazzle {

UserTable MakeUserTable(std::vector<UserRecord> records) {
  UserTable table;
  table.Deleted.assign(records.size(), false);
  table.Entries = std::move(records);
  return table;
}

std::vector<UserRecord> RecordsToSave(const UserTable& table, const SysopFlags& flags) {
  std::vector<UserRecord> kept;
  kept.reserve(table.Entries.size());
  for (std::size_t i = 0; i < table.Entries.size(); ++i) {
    UserRecord entry = table.Entries[i];
    if (flags.Rid_Bonus_Discs) entry.BonusDiscs = 0;
    if (flags.Delete_zero_scores && entry.Score == 0) continue;
    if (table.Deleted[i]) continue;
    kept.push_back(entry);
  }
  return kept;
}

}  // namespace kwazzle
