#include "door/kit/door_info.h"

namespace kwazzle {

bool ParseDoorInfo(std::string_view bytes, bool time_in_seconds, DropFields& out,
                   std::string& fault) {
  if (bytes.size() < kDoorInfoSize) {
    fault = "is " + std::to_string(bytes.size()) + " bytes long, " + std::to_string(kDoorInfoSize) +
            " needed";
    return false;
  }
  auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
  out.ColorCapable = byte(kDoorInfoGraphics) == 'Y';
  out.CallerName.assign(bytes.substr(kDoorInfoNameAt, kDoorInfoNameSize));
  for (char& c : out.CallerName) {
    // Some boards pad the name with NUL bytes.
    if (c == '\0') c = ' ';
  }
  const auto time = static_cast<std::uint16_t>(byte(kDoorInfoMinutes) |
                                               (byte(kDoorInfoMinutes + 1) << 8));
  out.MinutesLeft = time_in_seconds ? time / 60 : static_cast<std::int16_t>(time);
  out.NodeNumber = byte(kDoorInfoNode);
  out.NodeMark = byte(kDoorInfoNodeMark);
  out.CommType = kCommSerial;  // the caller is on the door's standard input and output
  if (out.CallerName == std::string(kDoorInfoNameSize, ' ')) {
    fault = "names no caller";
    return false;
  }
  return true;
}

std::string BlankCallerPart(std::string_view bytes) {
  std::string blanked(bytes);
  if (blanked.size() >= kDoorInfoNameAt + kDoorInfoNameSize) {
    blanked.replace(kDoorInfoNameAt, kDoorInfoNameSize, kDoorInfoNameSize, ' ');
  }
  return blanked;
}

}  // namespace kwazzle
