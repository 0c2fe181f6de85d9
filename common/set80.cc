#include "common/set80.h"

namespace kwazzle {

static bool InRange(int n) { return n >= 1 && n <= kSet80Members; }

void Set80Put(Set80& set, int n, bool on) {
  if (!InRange(n)) return;
  auto mask = static_cast<std::uint8_t>(1u << ((n - 1) % 8));
  auto& byte = set[static_cast<std::size_t>((n - 1) / 8)];
  byte = on ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

bool Set80Has(const Set80& set, int n) {
  if (!InRange(n)) return false;
  return (set[static_cast<std::size_t>((n - 1) / 8)] >> ((n - 1) % 8)) & 1u;
}

}  // namespace kwazzle
