#include "server/node_table.h"

#include <gtest/gtest.h>

namespace kwazzle {
namespace {

NodeTable TableWith(int nodes, std::initializer_list<std::pair<int, const char*>> busy) {
  NodeTable table = MakeNodeTable(nodes);
  for (const auto& [node, address] : busy) {
    NodeSlot& slot = table.Slots[static_cast<std::size_t>(node - 1)];
    slot.Busy = true;
    slot.Session = 1000 + node;
    slot.Address = address;
  }
  return table;
}

TEST(NodeTable, LowestFreeNodeIsReused) {
  EXPECT_EQ(AdmitCaller(TableWith(3, {}), "10.0.0.1", 3, false).node, 1);
  EXPECT_EQ(
      AdmitCaller(TableWith(3, {{1, "10.0.0.2"}, {3, "10.0.0.3"}}), "10.0.0.1", 3, false).node, 2);
  Admission full =
      AdmitCaller(TableWith(2, {{1, "10.0.0.2"}, {2, "10.0.0.3"}}), "10.0.0.1", 3, false);
  EXPECT_EQ(full.kind, Admission::kBoardFull);
}

TEST(NodeTable, CallsFromOneAddressAreLimitedExceptFromThisMachine) {
  struct Case {
    const char* address;
    bool limit_loopback;
    Admission::Kind kind;
  };
  const Case cases[] = {
      {"10.0.0.1", false, Admission::kTooManyFromAddress},
      {"10.0.0.9", false, Admission::kNode},
      {"127.0.0.1", false, Admission::kNode},
      {"127.0.0.1", true, Admission::kTooManyFromAddress},
      {"::1", false, Admission::kNode},
      {"::1", true, Admission::kTooManyFromAddress},
  };
  const NodeTable table = TableWith(8, {{1, "10.0.0.1"},
                                        {2, "10.0.0.1"},
                                        {3, "127.0.0.1"},
                                        {4, "127.0.0.1"},
                                        {5, "::1"},
                                        {6, "::1"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(AdmitCaller(table, c.address, 2, c.limit_loopback).kind, c.kind);
  }
}

TEST(NodeTable, LoopbackAddresses) {
  for (const char* address : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"}) {
    EXPECT_TRUE(IsLoopbackAddress(address)) << address;
  }
  for (const char* address : {"10.0.0.1", "128.0.0.1", "::2", "::ffff:10.0.0.1", "", "localhost"}) {
    EXPECT_FALSE(IsLoopbackAddress(address)) << address;
  }
}

TEST(NodeTable, PlayersAndSessionsAreFoundOnBusyNodesOnly) {
  NodeTable table = TableWith(4, {{2, "10.0.0.1"}, {4, "10.0.0.2"}});
  table.Slots[3].Name = "JOHN SMITH";
  table.Slots[0].Name = "MARY";  // a free node's leftover never counts
  EXPECT_EQ(NodeOfPlayer(table, "JOHN SMITH"), 4);
  EXPECT_EQ(NodeOfPlayer(table, "MARY"), 0);
  EXPECT_EQ(NodeOfSession(table, 1002), 2);
  EXPECT_EQ(NodeOfSession(table, 1001), 0);
  EXPECT_EQ(BusyNodes(table), 2);
}

}  // namespace
}  // namespace kwazzle
