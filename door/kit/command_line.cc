#include "door/kit/command_line.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "common/number_text.h"
#include "common/tool_options.h"
#include "common/version.h"

namespace kwazzle {
namespace {

constexpr int kMaxExitPauseMs = 60000;

bool IsOption(const std::string& arg) {
  if (arg.rfind("--", 0) == 0) return true;
  return arg.size() >= 2 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1]));
}

bool NumberIn(const std::string& text, std::int64_t low, std::int64_t high, int& out) {
  std::optional<std::int32_t> value = ParseNumberText(text);
  if (!value || *value < low || *value > high) return false;
  out = static_cast<int>(*value);
  return true;
}

DoorCommandLine Refused(std::string error) {
  DoorCommandLine refused;
  refused.request = DoorCommandLine::Request::kRefused;
  // One line, whatever bytes the arguments it names held.
  refused.error = ShownArgument(error);
  return refused;
}

}  // namespace

DoorCommandLine ParseDoorCommandLine(const std::vector<std::string>& args) {
  DoorCommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || !IsOption(arg)) {
      line.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.request = DoorCommandLine::Request::kHelp;
      return line;
    }
    if (arg == "--version") {
      line.request = DoorCommandLine::Request::kVersion;
      return line;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool has_value = equals != std::string::npos;
    if (name == "--own-connection") {
      if (has_value) return Refused("option '--own-connection' takes no value");
      line.own_connection = true;
      continue;
    }
    const bool takes_value = name == "--socket" || name == "--minutes" ||
                             name == "--pcboard-time" || name == "--exit-pause";
    if (!takes_value) return Refused("unknown option '" + arg + "'");
    std::string value;
    if (has_value) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return Refused("option '" + name + "' needs a value");
    }
    int number = 0;
    if (name == "--socket") {
      if (!NumberIn(value, 0, std::numeric_limits<int>::max(), number)) {
        return Refused("option '--socket' needs a descriptor number, not '" + value + "'");
      }
      line.socket = number;
    } else if (name == "--minutes") {
      if (!NumberIn(value, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max(), number)) {
        return Refused("option '--minutes' needs a number, not '" + value + "'");
      }
      line.minutes = number;
    } else if (name == "--exit-pause") {
      if (!NumberIn(value, 0, kMaxExitPauseMs, number)) {
        return Refused("option '--exit-pause' needs milliseconds from 0 to 60000, not '" + value +
                       "'");
      }
      line.exit_pause_ms = number;
    } else {
      if (value != "seconds" && value != "minutes") {
        return Refused("option '--pcboard-time' is 'seconds' or 'minutes', not '" + value + "'");
      }
      line.pcboard_seconds = value == "seconds";
    }
  }
  return line;
}

std::string DoorUsageText() {
  return "Usage: kwazzle [OPTION]... CONFIGFILE SYSDIR [LOCAL]\n"
         "The Kwazzle door, run by the board for one caller, in the door's folder.\n"
         "  CONFIGFILE  the door's configuration file, e.g. KWAZZLE.CNF\n"
         "  SYSDIR      the node's folder holding the board's door information file\n"
         "              (PCBOARD.SYS, DOOR32.SYS, DOOR.SYS or DORINFOn.DEF), or that file\n"
         "  LOCAL       local test mode, without door information (the game refuses it)\n"
         "Options:\n"
         "  --socket=N             the caller's telnet socket is descriptor N\n"
         "  --minutes=N            the caller has N minutes left, whatever SYSDIR says\n"
         "  --pcboard-time=seconds PCBOARD.SYS holds the time left in seconds\n"
         "  --exit-pause=MS        on a terminal, wait MS milliseconds after the last\n"
         "                         screen before ending (default 1000)\n"
         "  --own-connection       end the caller's telnet connection when the door ends\n"
         "  -h, --help             show this help and exit\n"
         "  --version              show the version and exit\n"
         "Example: cd /bbs/doors/kwazzle && kwazzle KWAZZLE.CNF /bbs/node1\n"
         "Settings from the environment: KWAZZLE_CHARSET, KWAZZLE_IDLE_MINUTES, and more\n"
         "(see the README).\n";
}

std::string DoorVersionLine() { return "kwazzle (Kwazzle) " + std::string(kKwazzleVersion); }

}  // namespace kwazzle
