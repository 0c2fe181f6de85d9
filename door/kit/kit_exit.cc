// The ends of a visit: KitExit back to the board, KitFatalError with its error-log report, and
// the caller log that both write to.
#include <fcntl.h>
#include <unistd.h>

#include <ctime>

#include "common/record_file.h"
#include "door/kit/door_info.h"
#include "door/kit/kit.h"
#include "door/kit/kit_internal.h"

namespace kwazzle {
namespace {

constexpr std::size_t kCallerLogWidth = 62;

// Appends `bytes` with one write, so lines of doors on other nodes never interleave.
bool AppendToFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ssize_t n;
  do {
    n = ::write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  bool whole = n == static_cast<ssize_t>(bytes.size());
  return ::close(fd) == 0 && whole;
}

std::string NowStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m-%d-%y %H:%M:%S", &local);
  return text;
}

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int MinutesUsed() {
  if (Kit.line == nullptr || !Kit.Started) return 0;
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(Kit.line->Now() - Kit.StartTime).count();
  return static_cast<int>((seconds + 59) / 60);
}

// The door information back where it was read; replaced in one step so the board never finds
// it half written.
// Only PCBOARD.SYS is written back; the other formats are the board's to read, never ours.
void WriteDoorInfoBack(const std::string& bytes) {
  if (Kit.DoorInfoPath.empty() || Kit.DoorInfoFormat != DropFormat::kPcboardSys) return;
  IoStatus written = ReplaceFileWith(Kit.DoorInfoPath, bytes);
  if (!written.ok()) AppendCallerLog("Door information not written back: " + written.detail);
}

}  // namespace

std::string NodeText() { return std::to_string(Kit.NodeNumber); }

void AppendCallerLog(std::string_view text) {
  std::string line = "      " + std::string(text);
  line.resize(kCallerLogWidth, ' ');
  AppendToFile(Kit.CallerLogPath, line + "\r\n");
}

void LogLine(std::string_view text, bool show) {
  std::string expanded = ExpandTextMacros(text);
  if (show) DisplayLine(ColorCode(Color::kWhite) + expanded);
  AppendCallerLog(expanded);
}

void KitExit() {
  NewLine();
  Display(std::string("Kwazzle door kit ") + kKitVersion + ": closing " +
          (Kit.DoorName.empty() ? "the door" : Kit.DoorName) + ".");
  NewLine();
  if (!Kit.LocalMode) {
    if (!Kit.ExitRequested) {
      DisplayLine("Returning to system.  Please wait...");
      WriteDoorInfoBack(Kit.DoorInfoFile);
    } else {
      LogLine("Minutes used: " + IntToText(MinutesUsed()), true);
      AppendCallerLog(Kit.ExitMode == 'G' ? "Caller went off Automatically"
                                          : "Caller went off Abnormally");
      WriteDoorInfoBack(BlankCallerPart(Kit.DoorInfoFile));
    }
  }
  throw KitEnd{0};
}

void KitFatalError(std::string_view message) {
  if (Kit.InFatalError) throw KitEnd{99};  // a fault while reporting a fault
  Kit.InFatalError = true;
  std::string report = NowStamp() + "  node " + NodeText() + "  caller " +
                       TrimmedRight(Kit.CallerName) + "  door " +
                       (Kit.DoorName.empty() ? "-" : Kit.DoorName) + "  kit " + kKitVersion +
                       "\r\n" + std::string(message) + "\r\n";
  AppendToFile(Kit.ErrorLogPath, report);
  LogLine(message, true);
  DisplayLine("Fatal Error!  Returning to system...");
  throw KitEnd{99};
}

}  // namespace kwazzle
