// The server's table of nodes: which node each caller holds, from which address, under which
// name once signed in. Node numbers run from 1 to the number of nodes; the lowest free one is
// given out, so numbers are reused.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

struct NodeSlot {
  bool Busy = false;
  pid_t Session = 0;    // the caller's own process
  int Control = -1;     // the server's end of the caller's control channel
  std::string Address;  // the caller's address, without the port
  std::string Name;     // the signed-in player, empty before sign-in
};

struct NodeTable {
  std::vector<NodeSlot> Slots;  // node n is Slots[n - 1]
};

NodeTable MakeNodeTable(int nodes);

// Whether `address` is on this machine (127.0.0.0/8, ::1, or either mapped into IPv6).
bool IsLoopbackAddress(std::string_view address);

struct Admission {
  enum Kind { kNode, kBoardFull, kTooManyFromAddress } kind;
  int node = 0;  // for kNode
};

// Where a new caller from `address` goes: the lowest free node; the board is full when no node
// is free; too many when `per_address` callers from the same address are on already (loopback
// callers are not counted unless `limit_loopback`).
Admission AdmitCaller(const NodeTable& table, std::string_view address, int per_address,
                      bool limit_loopback);

// The node whose caller has signed in as `name`, or 0.
int NodeOfPlayer(const NodeTable& table, std::string_view name);
// The node of the caller's process `session`, or 0.
int NodeOfSession(const NodeTable& table, pid_t session);
int BusyNodes(const NodeTable& table);

}  // namespace kwazzle
