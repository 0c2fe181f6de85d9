#include "sysop/run_kzsysop.h"

#include "common/exit_codes.h"
#include "common/user_file.h"
#include "sysop/command_letters.h"
#include "sysop/main_menu.h"
#include "sysop/user_table.h"

namespace kwazzle {

static int ReportFailure(const IoStatus& status, std::ostream& out) {
  out << RunTimeErrorLine(status) << "\n" << std::flush;
  return status.code;
}

int RunKzsysop(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               const KeyReader& read_key, const FileReplacer& replace) {
  out << kKzsysopTitle << "\n" << std::flush;
  SysopFlags flags = ReadCommandLetters(args);

  UserTable table;
  IoStatus status = LoadUserTable(kUserFileName, table);
  if (!status.ok()) return ReportFailure(status, out);
  if (EntryCount(table) == 0) {
    out << kNoUsers << "\n" << std::flush;
    return kExitOk;
  }

  if (!flags.Unattended) {
    switch (RunMainMenu(table, flags, in, out, read_key)) {
      case MenuOutcome::kAbort:
        return kExitRefused;
      case MenuOutcome::kInputEnded:
        // The prompt that was waiting is still open on its line.
        out << "\n" << kInputEndedMessage << "\n" << std::flush;
        return kExitRefused;
      case MenuOutcome::kSave:
        break;
    }
  }
  status = SaveUserFile(kUserFileName, table, flags, replace);
  if (!status.ok()) return ReportFailure(status, out);
  return kExitOk;
}

}  // namespace kwazzle
