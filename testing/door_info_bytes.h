// The board's door information record (PCBOARD.SYS) as test fixtures write it.
#pragma once

#include <cstdint>
#include <string>

namespace kwazzle::testing {

struct Caller {
  std::string name = "JOHN SMITH";  // padded to 25 with blanks
  bool color = true;
  std::int16_t minutes = 60;
  char node_mark = '1';
  std::uint8_t node = 1;  // the node number, byte 111
};

// 128 bytes: graphics flag at 11 ('Y' or 'N'), name at 84, minutes left at 109 (16-bit
// little-endian), node number at 111, node mark at 125; every other byte a blank.
std::string DoorInfoBytes(const Caller& caller);

}  // namespace kwazzle::testing
