#include "sysop/edit_users_menu.h"

#include <cstdint>
#include <optional>

#include "common/name_field.h"
#include "sysop/answers.h"

namespace kwazzle {

// The list pauses after every this many lines.
constexpr std::size_t kListPageLines = 24;

std::string EditUsersMenuText() {
  return "\n"
         "Edit Users Options:\n"
         "[D]  Delete a user record\n"
         "[E]  Edit a user record\n"
         "[L]  List user names\n"
         "[Q]  Quit to main menu\n"
         "\n"
         "Enter Option: ";
}

std::string EntryFieldsText(const UserRecord& entry) {
  std::string text = "1 - User name : " + std::string(NameText(entry.UserName)) + "\n";
  text += "2 - Last Date : " + LastDateText(entry) + "\n";
  text += "3 - Score     : " + std::to_string(entry.Score) + "\n";
  text += "4 - Bonus     : " + std::to_string(entry.BonusDiscs) + "\n";
  return text;
}

std::string UserListLine(std::size_t number, const UserRecord& entry, bool deleted) {
  std::string line = std::to_string(number) + " " + std::string(NameText(entry.UserName)) + " " +
                     std::to_string(entry.Score);
  if (deleted) line += " (Deleted)";
  return line + "\n";
}

// The entry index (from 0) for a typed record number, when there is such an entry.
static std::optional<std::size_t> EntryIndex(std::int32_t number, const UserTable& table) {
  if (number < 1 || static_cast<std::size_t>(number) > EntryCount(table)) return std::nullopt;
  return static_cast<std::size_t>(number) - 1;
}

static bool DeleteEntry(UserTable& table, std::istream& in, std::ostream& out) {
  std::optional<std::int32_t> number =
      AskNumber(in, out, "Enter record number to delete (0=none): ");
  if (!number) return false;
  if (std::optional<std::size_t> i = EntryIndex(*number, table)) {
    out << "User " << NameText(EntryAt(table, *i).UserName) << " deleted.\n";
    table.Deleted[*i] = true;
  }
  return true;
}

// One field change of the edit's field loop; false when standard input ended.
static bool ChangeField(UserRecord& entry, std::int32_t field, std::istream& in,
                        std::ostream& out) {
  switch (field) {
    case 1: {
      out << "Enter new name: " << std::flush;
      std::optional<std::string> name = ReadAnswerLine(in);
      if (!name) return false;
      if (!name->empty() && name->size() <= kNameSize) entry.UserName = PadName(*name);
      return true;
    }
    case 2: {
      out << "Enter new date: (MMDDYY) " << std::flush;
      std::optional<std::string> date = ReadAnswerLine(in);
      if (!date) return false;
      SetLastDate(entry, *date);
      return true;
    }
    case 3: {
      std::optional<std::int32_t> score = AskNumber(in, out, "Enter new score: ");
      if (!score) return false;
      // The low 16 bits as two's complement: 32768 is stored as -32768.
      entry.Score = static_cast<std::int16_t>(static_cast<std::uint16_t>(*score & 0xFFFF));
      return true;
    }
    case 4: {
      std::optional<std::int32_t> discs = AskNumber(in, out, "Enter new number of bonus discs: ");
      if (!discs) return false;
      entry.BonusDiscs = static_cast<std::uint8_t>(*discs & 0xFF);
      return true;
    }
    default:
      return true;  // above 4: nothing changes, the fields are shown again
  }
}

static bool EditEntry(UserTable& table, std::istream& in, std::ostream& out) {
  std::optional<std::int32_t> number = AskNumber(in, out, "Enter record number to edit (0=none): ");
  if (!number) return false;
  std::optional<std::size_t> i = EntryIndex(*number, table);
  if (!i) return true;
  UserRecord entry = EntryAt(table, *i);
  for (;;) {
    out << EntryFieldsText(entry);
    std::optional<std::int32_t> field =
        AskNumber(in, out, "Enter field number to change (0=done) : ");
    if (!field) return false;
    if (*field < 1) return true;
    if (!ChangeField(entry, *field, in, out)) return false;
    SetEntry(table, *i, entry);
  }
}

static bool ListUsers(const UserTable& table, std::ostream& out, const KeyReader& read_key) {
  for (std::size_t i = 0; i < EntryCount(table); ++i) {
    std::size_t number = i + 1;
    out << UserListLine(number, EntryAt(table, i), table.Deleted[i]);
    if (number % kListPageLines == 0) {
      out << "--more--" << std::flush;
      if (!read_key()) return false;
      // Back to the start of the line, so the next line overwrites the prompt.
      out << std::string(8, '\b');
    }
  }
  out << "--end of list--" << std::flush;
  if (!read_key()) return false;
  out << "\n";
  return true;
}

bool RunEditUsersMenu(UserTable& table, std::istream& in, std::ostream& out,
                      const KeyReader& read_key) {
  for (;;) {
    out << EditUsersMenuText() << std::flush;
    std::optional<char> letter = ReadCommandLetter(in);
    if (!letter) return false;
    bool more = true;
    switch (*letter) {
      case 'D': more = DeleteEntry(table, in, out); break;
      case 'E': more = EditEntry(table, in, out); break;
      case 'L': more = ListUsers(table, out, read_key); break;
      case 'Q': return true;
      default: break;
    }
    if (!more) return false;
  }
}

}  // namespace kwazzle
