#include "server/node_table.h"

#include <arpa/inet.h>

#include <string>

namespace kwazzle {

NodeTable MakeNodeTable(int nodes) {
  NodeTable table;
  table.Slots.resize(static_cast<std::size_t>(nodes));
  return table;
}

bool IsLoopbackAddress(std::string_view address) {
  std::string text(address);
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return false;
  if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
  return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

Admission AdmitCaller(const NodeTable& table, std::string_view address, int per_address,
                      bool limit_loopback) {
  int free_node = 0;
  int from_address = 0;
  for (std::size_t i = 0; i < table.Slots.size(); ++i) {
    const NodeSlot& slot = table.Slots[i];
    if (!slot.Busy) {
      if (free_node == 0) free_node = static_cast<int>(i) + 1;
    } else if (slot.Address == address) {
      ++from_address;
    }
  }
  if (free_node == 0) return {Admission::kBoardFull};
  bool counted = limit_loopback || !IsLoopbackAddress(address);
  if (counted && from_address >= per_address) return {Admission::kTooManyFromAddress};
  return {Admission::kNode, free_node};
}

int NodeOfPlayer(const NodeTable& table, std::string_view name) {
  for (std::size_t i = 0; i < table.Slots.size(); ++i) {
    if (table.Slots[i].Busy && table.Slots[i].Name == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

int NodeOfSession(const NodeTable& table, pid_t session) {
  for (std::size_t i = 0; i < table.Slots.size(); ++i) {
    if (table.Slots[i].Busy && table.Slots[i].Session == session) return static_cast<int>(i) + 1;
  }
  return 0;
}

int BusyNodes(const NodeTable& table) {
  int busy = 0;
  for (const NodeSlot& slot : table.Slots) busy += slot.Busy ? 1 : 0;
  return busy;
}

}  // namespace kwazzle
