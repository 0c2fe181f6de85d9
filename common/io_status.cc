#include "common/io_status.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "common/exit_codes.h"

namespace kwazzle {

IoStatus IoDone() { return {}; }

IoStatus IoFailed(int code, std::string file, std::string operation, std::string detail) {
  return IoStatus{code, std::move(file), std::move(operation), std::move(detail)};
}

static std::string ParentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int DosErrorForOpen(const std::string& path, int errno_value) {
  switch (errno_value) {
    case ENOENT: {
      // Linux says ENOENT for a missing directory too; DOS tells the two apart.
      struct stat st;
      if (stat(ParentOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kExitPathNotFound;
      return kExitFileNotFound;
    }
    case ENOTDIR:
      return kExitPathNotFound;
    case EMFILE:
    case ENFILE:
      return kExitTooManyFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kExitWriteError;
    default:
      return kExitAccessDenied;
  }
}

int DosErrorForWrite(int) { return kExitWriteError; }

static const char* Meaning(int code) {
  switch (code) {
    case kExitFileNotFound: return "file not found";
    case kExitPathNotFound: return "path not found";
    case kExitTooManyFiles: return "too many open files";
    case kExitAccessDenied: return "access denied";
    case kExitReadError: return "disk read error";
    case kExitWriteError: return "disk write error";
    case kExitBadNumber: return "invalid numeric format";
    default: return "I/O error";
  }
}

static std::string PlaceAndMeaning(const IoStatus& status) {
  std::string text = status.operation + " " + status.file + " (" + Meaning(status.code);
  if (!status.detail.empty()) text += ": " + status.detail;
  return text + ")";
}

std::string RunTimeErrorLine(const IoStatus& status) {
  return "Runtime error " + std::to_string(status.code) + ": " + PlaceAndMeaning(status);
}

std::string DoorRunTimeErrorText(const IoStatus& status) {
  return "Runtime error: " + std::to_string(status.code) + " at " + PlaceAndMeaning(status);
}

}  // namespace kwazzle
