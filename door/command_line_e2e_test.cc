// How the door is started, on the real program: --help, --version and wrong options answered
// without touching a file, options beside the board's arguments, and standard input or output
// closed by the board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/kit/command_line.h"
#include "door/testing/door_test_support.h"
#include "testing/folder_listing.h"

namespace kwazzle::door_test {
namespace {

// The board's folder as it stands: names, bytes, and the PCBOARD.SYS inode (a rewrite with
// the same bytes is still a write).
struct FolderState {
  explicit FolderState(const Board& board)
      : names(testing::FileNamesIn(board.dir().path())),
        info(board.Read("PCBOARD.SYS")),
        users(board.Read("USERS.DAT")) {
    struct stat st {};
    stat(board.File("PCBOARD.SYS").c_str(), &st);
    inode = st.st_ino;
  }
  bool operator==(const FolderState&) const = default;
  std::set<std::string> names;
  std::string info;
  std::string users;
  ino_t inode = 0;
};

TEST(DoorCommandLineEndToEnd, HelpVersionAndWrongOptionsTouchNothing) {
  const std::string usage = DoorUsageText();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h", "KWAZZLE.CNF", "."}, 0, usage, ""},
      {{"--version"}, 0, "kwazzle (Kwazzle) 1.0.0\n", ""},
      {{"--bogus", "KWAZZLE.CNF", "."}, 2, "", "kwazzle: unknown option '--bogus'\n" + usage},
      {{"-x"}, 2, "", "kwazzle: unknown option '-x'\n" + usage},
      {{"KWAZZLE.CNF", ".", "--minutes"},
       2,
       "",
       "kwazzle: option '--minutes' needs a value\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Board board;
    board.Write("USERS.DAT", UsersBytes({Player("MARY JONES", 5)}));
    const FolderState before(board);
    testing::ProcessRun run;
    run.program = testing::BinPath("kwazzle");
    run.args = c.args;
    run.cwd = board.dir().path();
    const testing::ProcessResult result = testing::RunProcess(run);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(FolderState(board) == before);
  }
  // The usage speaks of Linux paths.
  EXPECT_NE(usage.find("/bbs/node1"), std::string::npos);
  EXPECT_EQ(usage.find('\\'), std::string::npos);
}

TEST(DoorCommandLineEndToEnd, OptionsStandBesideTheBoardsArguments) {
  Board board(Caller{.color = false});
  const testing::ProcessResult run =
      board.RunDoor("xq\r", false, {"--minutes=5", "--exit-pause", "0"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("(5 minutes left)"), std::string::npos) << run.out;
  EXPECT_TRUE(run.out.ends_with(CloseScreen(false)));
}

// Runs the door with standard input or output closed, as a careless board might start it.
int RunWithClosed(const Board& board, bool close_input, bool close_output) {
  const std::string program = testing::BinPath("kwazzle");
  const std::string cwd = board.dir().path();
  const std::string sysdir = board.dir().path();
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 2);  // nothing may appear there either, but it must not be USERS.DAT
    if (close_input) close(0);
    if (close_output) close(1);
    close(null_fd);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), "KWAZZLE.CNF", sysdir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // A door that took the closed descriptors for a caller would wait for keys: give up then.
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) != pid; ++waited) {
    if (waited == 2000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(10000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DoorCommandLineEndToEnd, ClosedStandardInputOrOutputIsACallerGoneAtOnce) {
  struct Case {
    const char* name;
    bool input;
    bool output;
  };
  for (const Case& c :
       {Case{"input", true, false}, Case{"output", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    Board board;
    board.Write("USERS.DAT", UsersBytes({Player("MARY JONES", 5)}));
    const std::string words = board.Read("WORDS.DAT");
    EXPECT_EQ(RunWithClosed(board, c.input, c.output), 0);
    // The caller's record is written, and nothing was read from or written to a data file
    // through the descriptors of the line.
    EXPECT_EQ(board.Read("USERS.DAT"),
              UsersBytes({Player("MARY JONES", 5), Player("JOHN SMITH", Today())}));
    EXPECT_EQ(board.Read("WORDS.DAT"), words);
    EXPECT_NE(board.Read("KWAZZLE.LOG").find("Caller went off Abnormally"), std::string::npos);
  }
}

}  // namespace
}  // namespace kwazzle::door_test
