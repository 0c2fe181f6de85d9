// The real door on each door information file as boards write them: the same visit whatever
// the file, the node in the reports, the time left and its settings, and damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "door/testing/door_test_support.h"
#include "door/testing/socket_door.h"

namespace kwazzle::door_test {
namespace {

std::string CrLf(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

// DOOR.SYS as a board writes its short form: 20 lines.
// The first `count` lines of a text file.
std::string FirstLines(const std::string& bytes, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = bytes.find('\n', end) + 1;
  return bytes.substr(0, end);
}

std::string DoorSys(const std::string& name, int minutes, const std::string& graphics = "GR",
                    int node = 2) {
  return CrLf({"COM1:",
               "38400",
               "8",
               std::to_string(node),
               "38400",
               "Y",
               "Y",
               "Y",
               "Y",
               name,
               "Calgary, AB",
               "403 555-1212",
               "403 555-1212",
               "SECRET",
               "110",
               "12",
               "01/01/90",
               std::to_string(minutes * 60),
               std::to_string(minutes),
               graphics});
}

std::string DorinfoDef(const std::string& first, const std::string& last, int minutes) {
  return CrLf({"SOME BBS", "SYS", "OP", "COM1", "38400 BAUD,N,8,1", "0", first, last, "CALGARY",
               "1", "110", std::to_string(minutes), "-1"},
              "\n");
}

// A board folder (KWAZZLE.CNF, WORDS.DAT) whose node folder holds only `file` with `bytes`.
struct NodeBoard {
  NodeBoard(const std::string& file, const std::string& bytes) {
    std::remove(board.File("PCBOARD.SYS").c_str());
    node = board.File("node");
    ::mkdir(node.c_str(), 0777);
    testing::WriteBytes(node + "/" + file, bytes);
  }
  testing::ProcessResult Run(const std::string& keys, std::vector<std::string> args = {},
                             std::map<std::string, std::string> env = {}) const {
    testing::ProcessRun run;
    run.program = testing::BinPath("kwazzle");
    run.args = args.empty() ? std::vector<std::string>{"KWAZZLE.CNF", node} : args;
    run.cwd = board.dir().path();
    run.input = keys;
    run.keep_input_open = true;
    run.env = std::move(env);
    return testing::RunProcess(run);
  }
  Board board;
  std::string node;
};

struct FormatCase {
  const char* name;
  std::string file;
  std::string bytes;
  int node;
};

std::vector<FormatCase> EveryFormat() {
  return {
      {"PCBOARD.SYS in lower case", "pcboard.sys",
       DoorInfoBytes(Caller{.name = "JOHN SMITH", .node_mark = '5', .node = 5}), 5},
      {"DOOR32.SYS, LF ends, local", "DOOR32.SYS",
       "0\n0\n38400\nSome BBS\n1\nJohn Smith\nJohnny\n10\n60\n1\n3\n", 3},
      {"DOOR.SYS of 20 lines", "door.sys", DoorSys("john smith", 60), 2},
      {"DORINFO1.DEF", "DORINFO1.DEF", DorinfoDef("JOHN", "SMITH", 60), 1},
      {"DORINFOn.DEF of node 4", "dorinfo4.def", DorinfoDef("John", "Smith", 60), 4},
  };
}

TEST(DropFilesEndToEnd, EveryFormatGivesTheSameVisitAndPlayer) {
  Board terminal;  // PCBOARD.SYS as a board writes it, for the bytes to expect
  const testing::ProcessResult expected = terminal.RunDoor("x1\rhzq\r");
  ASSERT_EQ(expected.exit_code, 0);
  for (const FormatCase& c : EveryFormat()) {
    SCOPED_TRACE(c.name);
    NodeBoard node(c.file, c.bytes);
    const testing::ProcessResult run = node.Run("x1\rhzq\r");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(node.board.Read("USERS.DAT"), terminal.Read("USERS.DAT"));
    EXPECT_EQ(node.board.Read("WORDS.DAT"), terminal.Read("WORDS.DAT"));
  }
}

TEST(DropFilesEndToEnd, OnlyPcboardSysIsWrittenBack) {
  // The hidden log-off blanks the caller in PCBOARD.SYS; the other files stay the board's.
  for (const FormatCase& c : EveryFormat()) {
    SCOPED_TRACE(c.name);
    NodeBoard node(c.file, c.bytes);
    struct stat before {};
    stat((node.node + "/" + c.file).c_str(), &before);
    const testing::ProcessResult run = node.Run("xg\r");
    EXPECT_EQ(run.exit_code, 0);
    struct stat after {};
    stat((node.node + "/" + c.file).c_str(), &after);
    std::string left = testing::ReadBytes(node.node + "/" + c.file);
    if (c.file == "pcboard.sys") {
      EXPECT_EQ(left.substr(84, 25), std::string(25, ' '));
    } else {
      EXPECT_EQ(left, c.bytes);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
  }
}

TEST(DropFilesEndToEnd, TheErrorLogShowsTheNodeNumber) {
  for (const FormatCase& c : EveryFormat()) {
    SCOPED_TRACE(c.name);
    NodeBoard node(c.file, c.bytes);
    std::remove(node.board.File("KWAZZLE.CNF").c_str());  // a fatal error after the file is read
    const testing::ProcessResult run = node.Run("");
    EXPECT_EQ(run.exit_code, 99);
    EXPECT_NE(node.board.Read("$door.err")
                  .find("  node " + std::to_string(c.node) + "  caller JOHN SMITH  "),
              std::string::npos)
        << node.board.Read("$door.err");
  }
}

TEST(DropFilesEndToEnd, TimeLeftAndItsSettings) {
  auto pcboard = [](std::int16_t time) {
    return DoorInfoBytes(Caller{.color = false, .minutes = time});
  };
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    std::vector<std::string> options;
    std::map<std::string, std::string> env;
    std::string shown;
  };
  const Case cases[] = {
      {"minutes as written",
       "DOOR.SYS",
       DoorSys("JOHN SMITH", 254, "NG"),
       {},
       {},
       "(254 minutes left)"},
      {"more than a day is a day",
       "DOOR.SYS",
       DoorSys("JOHN SMITH", 99999, "NG"),
       {},
       {},
       "(1440 minutes left)"},
      {"a board that writes seconds into PCBOARD.SYS",
       "PCBOARD.SYS",
       pcboard(15256),
       {"--pcboard-time=seconds"},
       {},
       "(254 minutes left)"},
      {"the same said by the setting",
       "PCBOARD.SYS",
       pcboard(543),
       {},
       {{"KWAZZLE_PCBOARD_TIME", "seconds"}},
       "(9 minutes left)"},
      {"the board's macro on the command line",
       "PCBOARD.SYS",
       pcboard(15256),
       {"--minutes=254"},
       {},
       "(254 minutes left)"},
      {"the option wins over the setting",
       "DOOR.SYS",
       DoorSys("JOHN SMITH", 30, "NG"),
       {"--minutes", "12"},
       {{"KWAZZLE_MINUTES", "7"}},
       "(12 minutes left)"},
      {"the setting alone",
       "DOOR.SYS",
       DoorSys("JOHN SMITH", 30, "NG"),
       {},
       {{"KWAZZLE_MINUTES", "7"}},
       "(7 minutes left)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NodeBoard node(c.file, c.bytes);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"KWAZZLE.CNF", node.node});
    const testing::ProcessResult run = node.Run("xq\r", args, c.env);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
  }
}

TEST(DropFilesEndToEnd, NoTimeLeftEndsTheVisitAtOnceWithTheRecordSaved) {
  NodeBoard node("DOOR32.SYS", Door32SysBytes("JOHN SMITH", 0, 0, -3));
  const testing::ProcessResult run = node.Run("");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Minutes used: 0\r\n"), std::string::npos) << run.out;
  EXPECT_EQ(node.board.Read("USERS.DAT"), UsersBytes({Player("JOHN SMITH", Today())}));
}

TEST(DropFilesEndToEnd, DamagedFilesEndInTheFatalErrorAndChangeNothing) {
  struct Case {
    std::string file;
    std::string bytes;  // "" with `fifo`: a FIFO of that name
    std::string fault;  // after "Door information file <path> "
    bool fifo = false;
  };
  const std::string door32 = Door32SysBytes("JOHN SMITH", 0, 0);
  const Case cases[] = {
      {"PCBOARD.SYS", DoorInfoBytes(Caller{}).substr(0, 120), "is 120 bytes long, 128 needed."},
      {"PCBOARD.SYS", DoorInfoBytes(Caller{.name = ""}), "names no caller."},
      {"PCBOARD.SYS", std::string(70000, ' '), "is longer than 65536 bytes."},
      {"DOOR32.SYS", FirstLines(door32, 8), "line 9 (minutes left) is missing."},
      {"DOOR32.SYS", CrLf({"x"}), "line 1 (comm type) is not a number."},
      {"DOOR.SYS", FirstLines(DoorSys("JOHN SMITH", 60), 9), "line 10 (caller's name) is missing."},
      {"DOOR.SYS", DoorSys("", 60), "names no caller."},
      {"DORINFO1.DEF", FirstLines(DorinfoDef("JOHN", "SMITH", 60), 9),
       "line 10 (graphics) is missing."},
      {"DOOR.SYS", "", "cannot be read (not a regular file).", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    NodeBoard node(c.file, c.bytes);
    const std::string path = node.node + "/" + c.file;
    if (c.fifo) {
      std::remove(path.c_str());
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    }
    const std::string users = UsersBytes({Player("MARY JONES", 5)});
    node.board.Write("USERS.DAT", users);
    const testing::ProcessResult run = node.Run("xq\r");
    EXPECT_EQ(run.exit_code, 99);
    const std::string message = "Door information file " + path + " " + c.fault;
    EXPECT_EQ(run.out, message + "\r\nFatal Error!  Returning to system...\r\n");
    EXPECT_NE(node.board.Read("$door.err").find(message), std::string::npos);
    EXPECT_EQ(node.board.Read("USERS.DAT"), users);
    if (!c.fifo) {
      EXPECT_EQ(testing::ReadBytes(path), c.bytes);
    }
  }
}

}  // namespace
}  // namespace kwazzle::door_test
