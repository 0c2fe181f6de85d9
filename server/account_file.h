// The server's account file, KZSERVE.ACC in the door folder: who may sign in, and the salted
// slow hash of each player's password. The password itself is never stored.
//
// A text file of LF-ended lines. Lines starting with # are remarks; every other line is one
// account: the player's name as the door stores it (upper case, see account_name.h), a tab,
// and the password's hash as crypt(3) writes it ($y$... for yescrypt):
//
//   # kzserve accounts: NAME<TAB>PASSWORD HASH, one player a line
//   JOHN SMITH	$y$j9T$...$...
//
// The file is only ever replaced whole (a new file renamed over it) while its lock is held, so
// a reader never sees half an account, and a damaged file is refused, never written over.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/io_status.h"

namespace kwazzle {

inline constexpr const char* kAccountFileName = "KZSERVE.ACC";
// Far beyond any board's players; a bigger file is refused rather than read into memory.
inline constexpr std::size_t kAccountFileMaxBytes = 16 << 20;

struct Account {
  std::string Name;          // stored form: upper case, 1 to 25 characters
  std::string PasswordHash;  // crypt(3) output
};

// The accounts of the file's bytes. A damaged line (not a valid name, a tab and a hash, or a
// name given twice) makes the whole file damaged: false, with `fault` naming the line.
bool ParseAccounts(std::string_view bytes, std::vector<Account>& out, std::string& fault);
// The file's bytes: the remark line, then one line per account in order.
std::string EncodeAccounts(const std::vector<Account>& accounts);
// The account of `name` (stored form), or null.
const Account* FindAccount(const std::vector<Account>& accounts, std::string_view name);

// Reads the account file; a missing file is no accounts. A damaged or oversized file is a read
// error (100) naming the fault.
IoStatus LoadAccounts(const std::string& path, std::vector<Account>& out);

enum class AddResult { kAdded, kNameTaken, kFailed };

// Adds `account` under the file's lock (waiting for it), unless its name has an account by
// now. The file is created (readable by its owner only) when missing and replaced whole, so a
// full disk or a damaged file leaves it as it was; `status` says why on kFailed.
AddResult AddAccount(const std::string& path, const Account& account, IoStatus& status);

}  // namespace kwazzle
