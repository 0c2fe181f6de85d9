#include "door/kit/door_info.h"

namespace kwazzle {

bool ParseDoorInfo(std::string_view bytes, DoorInfoFields& out, std::string& fault) {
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
  out.MinutesLeft =
      static_cast<std::int16_t>(byte(kDoorInfoMinutes) | (byte(kDoorInfoMinutes + 1) << 8));
  out.NodeMark = byte(kDoorInfoNodeMark);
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
