// KitStartup: the command line, the kit's settings, the door information and line 1 of the
// door configuration (neither in local test mode); then the time limit starts.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/console_charset.h"
#include "common/door_config.h"
#include "common/number_text.h"
#include "common/record_file.h"
#include "door/kit/door_info.h"
#include "door/kit/kit.h"
#include "door/kit/kit_internal.h"

namespace kwazzle {
namespace {

constexpr int kLocalMinutes = 120;
constexpr int kDefaultIdleMinutes = 5;

std::optional<std::int32_t> NumberSetting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return ParseNumberText(value);
}

void ReadSettings() {
  Kit.Utf8Output = WantsUtf8Console();
  std::optional<std::int32_t> idle = NumberSetting("KWAZZLE_IDLE_MINUTES");
  int idle_minutes = kDefaultIdleMinutes;
  if (idle && *idle >= 0 && *idle <= 24 * 60) idle_minutes = *idle;
  Kit.IdleLimitSeconds = idle_minutes * 60;
  if (const char* log = std::getenv("KWAZZLE_CALLER_LOG"); log != nullptr && *log != '\0') {
    Kit.CallerLogPath = log;
  }
  std::optional<std::int32_t> page = NumberSetting("KWAZZLE_PAGE_LINES");
  if (page && *page >= 0 && *page <= 1000) Kit.PageLines = *page;
}

bool LocalColorSetting() {
  const char* value = std::getenv("KWAZZLE_LOCAL_COLOR");
  if (value == nullptr || *value == '\0') return true;
  return *value != 'N' && *value != 'n';
}

}  // namespace

std::string FindFileAnyCase(const std::string& dir, const std::string& name) {
  std::string folder = dir.empty() ? "." : dir;
  std::string exact = folder + (folder.back() == '/' ? "" : "/") + name;
  if (FileExists(exact)) return exact;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return "";
  std::string found;
  while (dirent* entry = ::readdir(listing)) {
    std::string_view entry_name = entry->d_name;
    if (entry_name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(entry_name[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    }
    if (same) {
      found = folder + (folder.back() == '/' ? "" : "/") + std::string(entry_name);
      break;
    }
  }
  ::closedir(listing);
  return found;
}

void KitStartup(const std::vector<std::string>& args) {
  ReadSettings();
  if (args.size() < 2) {
    // No visit has started: the usage goes to the sysop's screen.
    std::cerr << "Usage: kwazzle CONFIGFILE SYSDIR [LOCAL]\n"
                 "  CONFIGFILE  the door's configuration file\n"
                 "  SYSDIR      the board's directory holding PCBOARD.SYS\n"
                 "  LOCAL       local test mode, without PCBOARD.SYS\n";
    KitFatalError("Door started without its configuration file and system directory.");
  }
  Kit.ConfigPath = args[0];
  Kit.SystemDir = args[1];
  Kit.LocalMode = args.size() >= 3 && args.back() == "LOCAL";

  if (Kit.LocalMode) {
    Kit.CallerName = std::string(kDoorInfoNameSize, ' ');
    Kit.MinutesAtStart = kLocalMinutes;
    Kit.ColorCapable = LocalColorSetting();
    Kit.NodeMark = ' ';
  } else {
    std::string path = FindFileAnyCase(Kit.SystemDir, kDoorInfoName);
    if (path.empty()) {
      std::string shown = Kit.SystemDir +
                          (Kit.SystemDir.empty() || Kit.SystemDir.back() == '/' ? "" : "/") +
                          kDoorInfoName;
      KitFatalError("Door information file " + shown + " is missing.");
    }
    Kit.DoorInfoPath = path;
    IoStatus read = ReadWholeFile(path, Kit.DoorInfoFile);
    if (!read.ok()) KitFatalError(DoorRunTimeErrorText(read));
    DoorInfoFields fields;
    std::string fault;
    if (!ParseDoorInfo(Kit.DoorInfoFile, fields, fault)) {
      KitFatalError("Door information file " + path + " " + fault + ".");
    }
    for (std::size_t i = 0; i < kDoorInfoSize; ++i) {
      Kit.DoorInfo[i] = static_cast<std::uint8_t>(Kit.DoorInfoFile[i]);
    }
    Kit.CallerName = fields.CallerName;
    Kit.ColorCapable = fields.ColorCapable;
    Kit.MinutesAtStart = fields.MinutesLeft;
    Kit.NodeMark = fields.NodeMark;
  }

  if (!Kit.LocalMode) {
    // Local test mode reads no configuration: the door refuses to run there before any file.
    std::string config;
    IoStatus config_read = ReadWholeFile(Kit.ConfigPath, config);
    if (!config_read.ok()) KitFatalError(DoorRunTimeErrorText(config_read));
    Kit.ConfigLine = KitLineOf(config);
  }

  Kit.ExitRequested = false;
  Kit.StartTime = Kit.line != nullptr ? Kit.line->Now() : KitClock::now();
  Kit.LastKeyTime = Kit.StartTime;
  Kit.Started = true;
  if (!Kit.LocalMode) LogVisitStart();
}

}  // namespace kwazzle
