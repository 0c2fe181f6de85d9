// The 80-member bit set of the data files: member n (1..80) is bit (n-1) mod 8, least
// significant first, of byte (n-1) div 8.
#pragma once

#include <array>
#include <cstdint>

namespace kwazzle {

inline constexpr int kSet80Members = 80;
using Set80 = std::array<std::uint8_t, 10>;

// Include (on) or exclude member n. Numbers outside 1..80 change nothing: the set has no place
// for them, and nothing outside its 10 bytes may ever be touched.
void Set80Put(Set80& set, int n, bool on);
// Whether n is a member; false for every number outside 1..80.
bool Set80Has(const Set80& set, int n);

}  // namespace kwazzle
