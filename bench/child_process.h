// A program under measurement: started in a folder with its standard input and output on
// pipes, driven by keys, watched for texts on its output, and ended with its peak memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwazzle::bench {

using BenchClock = std::chrono::steady_clock;

struct ChildEnd {
  int exit_code = -1;  // -1: ended by a signal
  long peak_kb = 0;    // peak resident memory (ru_maxrss)
};

class Child {
 public:
  // Starts `argv` (argv[0] the program's path) in `folder` through the launcher `launch`
  // (bench/launch_main.cc), so its peak memory is its own; standard error goes to
  // `folder`/stderr.txt. Throws when the program cannot be started.
  Child(const std::string& launch, const std::vector<std::string>& argv, const std::string& folder);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Sends `keys`, reading output meanwhile so neither side blocks the other.
  void Type(std::string_view keys);
  // Reads output until `text` appears (after the text of the last wait). Throws when the
  // program ends first or nothing matches within `limit`.
  void WaitFor(std::string_view text, std::chrono::seconds limit = std::chrono::seconds(600));
  void CloseInput();
  // Reads the rest of the output and waits for the end.
  ChildEnd Finish();

  // The program's CPU time used so far in nanoseconds and its voluntary context switches (the
  // wake-ups of a program that waits), from /proc.
  std::uint64_t CpuNanoseconds() const;
  std::uint64_t WakeUps() const;

 private:
  // Reads what output is there, waiting up to `wait_ms`; false at the end of the output.
  bool ReadSome(int wait_ms);

  // The program's own process, the launcher's child.
  pid_t ProgramPid() const;

  pid_t pid_ = -1;  // the launcher
  std::string peak_path_;
  int in_fd_ = -1;
  int out_fd_ = -1;
  bool out_ended_ = false;
  std::string output_;  // output not yet passed by a wait
  bool finished_ = false;
  ChildEnd end_;
};

}  // namespace kwazzle::bench
