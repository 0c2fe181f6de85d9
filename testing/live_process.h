// A program run as a process and driven step by step: wait for a text on its output, type a
// line, and collect the end (for a sysop's tool kept waiting at its menu while other programs
// run).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "testing/run_process.h"

namespace kwazzle::testing {

class LiveProcess {
 public:
  // Starts `run.program` with `run.args` in `run.cwd` (and its environment and file-size
  // limit); standard input stays open until Finish or HangUp. (`run.input`,
  // `keep_input_open` and the time-out are not used.)
  explicit LiveProcess(const ProcessRun& run);
  ~LiveProcess();
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;

  // True once `text` has appeared in the output since the last Type (false when the program
  // ended or `limit` passed first; the limit only keeps a broken program from hanging the test).
  bool WaitFor(std::string_view text, std::chrono::seconds limit = std::chrono::seconds(20));
  // The same, for `text` anywhere in the output from byte `from` on.
  bool WaitForSince(std::string_view text, std::size_t from,
                    std::chrono::seconds limit = std::chrono::seconds(20));
  void Type(std::string_view keys);
  void HangUp();  // ends standard input
  // Waits for the end, after ending standard input (`end_input` false: the program ends by
  // itself, its input still open until then); the whole output and the exit code (-1 on a
  // signal).
  ProcessResult Finish(std::chrono::seconds limit = std::chrono::seconds(20),
                       bool end_input = true);
  pid_t pid() const { return pid_; }

 private:
  bool ReadSome(std::chrono::milliseconds wait);
  pid_t pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::size_t seen_ = 0;  // output before this was there at the last Type
  ProcessResult result_;
  bool ended_ = false;
};

}  // namespace kwazzle::testing
