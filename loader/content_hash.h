// A running 64-bit FNV-1a hash and length of a stream of bytes: how kzadd's journal knows a
// file again (WORDS.BAK, the rewritten list) without keeping a copy of it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kwazzle {

struct ContentHash {
  std::uint64_t Value = 14695981039346656037ull;
  std::uint64_t Size = 0;

  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) Value = (Value ^ c) * 1099511628211ull;
    Size += bytes.size();
  }
  bool operator==(const ContentHash&) const = default;
};

}  // namespace kwazzle
