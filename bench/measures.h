// What the benchmark measures: for each program and size, a script of keys and awaited texts
// with the timed stretch marked, run on a fresh copy of a fixture folder, once for the program
// and once for its floor program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kwazzle::bench {

struct Step {
  enum Kind {
    kType,        // send `text`
    kWaitFor,     // wait until `text` appears on the output
    kClockStart,  // as the first step: the clock starts when the program is started
    kClockStop,   // one sample: the time since kClockStart
    kIdle,        // one second without keys: the CPU time and wake-ups meanwhile
    kEnd,         // close the input and wait for the program to end (exit code 0)
  };
  Kind kind;
  std::string text;
};

struct Script {
  std::vector<std::string> argv;  // argv[0] the program's path
  std::vector<Step> steps;
};

struct Measure {
  std::string name;     // what is measured, e.g. "scoreboard S, to the first page"
  std::string size;     // e.g. "100k players"
  std::string fixture;  // the fixture folder copied to the run folder before every run
  Script program;
  Script floor;
  bool idle = false;  // reports CPU time and wake-ups at rest instead of elapsed time
};

struct RunResult {
  std::vector<double> samples;  // seconds, one per kClockStop
  long peak_kb = 0;
  double idle_cpu_seconds = 0;
  std::uint64_t idle_wakeups = 0;
};

// Runs `script` in `folder` through the launcher `launch`; throws with the program's standard
// error when it fails.
RunResult RunScript(const Script& script, const std::string& folder, const std::string& launch);

struct Sizes {
  std::vector<std::size_t> players;  // boards for the start, the scoreboard and the tools
  std::vector<std::size_t> puzzles;  // boards for the status chart
  std::vector<std::size_t> list_lines;
  std::size_t turn_puzzles = 10;  // puzzles played through in the key measure
};

// Every measure for `sizes`, with the fixture folders they name under `fixtures` (made by
// MakeFixtures). `bin` holds the programs, `floor` is the floor program's path, `folder` the
// run folder the scripts run in.
std::vector<Measure> AllMeasures(const Sizes& sizes, const std::string& bin,
                                 const std::string& floor, const std::string& fixtures,
                                 const std::string& folder);
void MakeFixtures(const Sizes& sizes, const std::string& fixtures);

}  // namespace kwazzle::bench
