#include "loader/backup_copy.h"

#include <sys/stat.h>

#include "common/exit_codes.h"
#include "common/io_status.h"
#include "common/record_file.h"

namespace kwazzle {
namespace {

int DosErrorOfCopy(const IoStatus& status) {
  switch (status.code) {
    case kExitReadError: return kDosReadFault;
    case kExitWriteError: return kDosWriteFault;
    default: return status.code;  // already a DOS number from the open or create
  }
}

}  // namespace

int CopyToBackup(const std::string& source, const std::string& backup) {
  struct stat source_st, backup_st;
  if (stat(backup.c_str(), &backup_st) == 0) {
    // A folder cannot be replaced by a file, and a copy onto itself would leave the taken
    // lines nowhere once the list is rewritten.
    if (S_ISDIR(backup_st.st_mode)) return kExitAccessDenied;
    if (stat(source.c_str(), &source_st) == 0 && source_st.st_dev == backup_st.st_dev &&
        source_st.st_ino == backup_st.st_ino) {
      return kExitAccessDenied;
    }
  }
  std::string bytes;
  IoStatus status = ReadWholeFile(source, bytes);
  if (status.ok()) status = ReplaceFileWith(backup, bytes);
  return status.ok() ? 0 : DosErrorOfCopy(status);
}

std::string TroubleLine(int dos_error) {
  return "Trouble running COMMAND.COM \xFE Dos error #" + std::to_string(dos_error) + "\n";
}

}  // namespace kwazzle
