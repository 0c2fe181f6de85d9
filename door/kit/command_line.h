// The door's command line: `kwazzle [OPTION]... CONFIGFILE SYSDIR [LOCAL]`. A pure parse, so
// the program's entry can answer --help, --version and a wrong option before it touches
// anything, and KitStartup reads the same arguments the same way.
//
// Options may stand anywhere among the arguments, as `--name=value` or `--name value`; "--"
// ends them. An argument that starts with "--", or with "-" and a letter, is an option; any
// other (a path, a lone "-", a negative number) is not.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kwazzle {

struct DoorCommandLine {
  enum class Request { kRun, kHelp, kVersion, kRefused };
  Request request = Request::kRun;
  std::string error;                    // kRefused: one line naming the argument
  std::vector<std::string> positional;  // CONFIGFILE SYSDIR [LOCAL], options taken out

  // The options; each overrides its environment setting.
  std::optional<int> socket;   // --socket=N: the caller's socket is descriptor N
  std::optional<int> minutes;  // --minutes=N: minutes left, whatever the door information says
  std::optional<bool> pcboard_seconds;  // --pcboard-time=seconds|minutes
  std::optional<int> exit_pause_ms;     // --exit-pause=MS
  std::optional<bool> own_connection;   // --own-connection
};

DoorCommandLine ParseDoorCommandLine(const std::vector<std::string>& args);

// The usage text (several lines, each ending in LF), for --help and for a refusal.
std::string DoorUsageText();

// "kwazzle (Kwazzle) 1.0.0", without a line end.
std::string DoorVersionLine();

}  // namespace kwazzle
