#include "testing/door_info_bytes.h"

namespace kwazzle::testing {

std::string DoorInfoBytes(const Caller& caller) {
  std::string bytes(128, ' ');
  bytes[11] = caller.color ? 'Y' : 'N';
  bytes.replace(84, 25, (caller.name + std::string(25, ' ')).substr(0, 25));
  const auto minutes = static_cast<std::uint16_t>(caller.minutes);
  bytes[109] = static_cast<char>(minutes & 0xFF);
  bytes[110] = static_cast<char>(minutes >> 8);
  bytes[111] = static_cast<char>(caller.node);
  bytes[125] = caller.node_mark;
  return bytes;
}

}  // namespace kwazzle::testing
