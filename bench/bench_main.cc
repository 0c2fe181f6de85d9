// The benchmark driver: builds the fixtures, runs every measure on the programs and on the
// floor programs in turn, and prints a table of medians, ratios and peak memory.
//
//   kwazzle_bench --bin DIR --floor PATH --launch PATH --work DIR [--smoke] [--runs N]
//                 [--only TEXT]
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/measures.h"

namespace {

namespace fs = std::filesystem;
using namespace kwazzle::bench;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string Seconds(double s) {
  char text[32];
  if (s < 1e-3) {
    std::snprintf(text, sizeof text, "%.0f µs", s * 1e6);
  } else if (s < 0.1) {
    std::snprintf(text, sizeof text, "%.1f ms", s * 1e3);
  } else if (s < 10) {
    std::snprintf(text, sizeof text, "%.0f ms", s * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f s", s);
  }
  return text;
}

std::string Megabytes(long kb) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024);
  return text;
}

struct Side {
  std::vector<double> values;  // one per run: the run's median sample
  long peak_kb = 0;
  double idle_cpu = 0;
  std::uint64_t idle_wakeups = 0;
};

void RunOnce(const Script& script, const std::string& fixture, const std::string& folder,
             const std::string& launch, Side& side) {
  fs::remove_all(folder);
  fs::copy(fixture, folder);
  const RunResult result = RunScript(script, folder, launch);
  side.values.push_back(Median(result.samples));
  side.peak_kb = std::max(side.peak_kb, result.peak_kb);
  side.idle_cpu = std::max(side.idle_cpu, result.idle_cpu_seconds);
  side.idle_wakeups = std::max(side.idle_wakeups, result.idle_wakeups);
}

int Usage() {
  std::cerr << "usage: kwazzle_bench --bin DIR --floor PATH --launch PATH --work DIR [--smoke] "
               "[--runs N] [--only TEXT]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string bin, floor, launch, work, only;
  bool smoke = false;
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::string* text = arg == "--bin"      ? &bin
                        : arg == "--floor"  ? &floor
                        : arg == "--launch" ? &launch
                        : arg == "--work"   ? &work
                        : arg == "--only"   ? &only
                                            : nullptr;
    if (text != nullptr && value != nullptr) {
      *text = value;
      ++i;
    } else if (arg == "--runs" && value != nullptr) {
      runs = std::atoi(value);
      ++i;
    } else if (arg == "--smoke") {
      smoke = true;
    } else {
      return Usage();
    }
  }
  if (bin.empty() || floor.empty() || launch.empty() || work.empty()) return Usage();
  bin = fs::absolute(bin).string();
  floor = fs::absolute(floor).string();
  launch = fs::absolute(launch).string();
  work = fs::absolute(work).string();

  Sizes sizes;
  if (smoke) {
    sizes = {.players = {40}, .puzzles = {20}, .list_lines = {300}, .turn_puzzles = 1};
  } else {
    sizes = {.players = {1000, 10000, 100000, 1000000},
             .puzzles = {80, 1000, 32767},
             .list_lines = {10000, 1000000},
             .turn_puzzles = 10};
  }
  try {
    const std::string fixtures = work + "/fixtures";
    const std::string folder = work + "/run";
    fs::create_directories(fixtures);
    std::cerr << "Making the fixtures in " << fixtures << "...\n";
    MakeFixtures(sizes, fixtures);

    std::cout << "| measure | size | Kwazzle | floor | ratio | Kwazzle peak | floor peak |\n"
                 "|---|---|---|---|---|---|---|\n"
              << std::flush;
    for (const Measure& measure : AllMeasures(sizes, bin, floor, fixtures, folder)) {
      if (!only.empty() && (measure.name + " " + measure.size).find(only) == std::string::npos) {
        continue;
      }
      // Fewer runs where one takes seconds; the two sides alternate which goes first.
      int count = runs > 0 ? runs : smoke ? 1 : measure.size.starts_with("1M") ? 3 : 5;
      Side program, base;
      for (int r = 0; r < count; ++r) {
        if (r % 2 == 0) {
          RunOnce(measure.program, measure.fixture, folder, launch, program);
          RunOnce(measure.floor, measure.fixture, folder, launch, base);
        } else {
          RunOnce(measure.floor, measure.fixture, folder, launch, base);
          RunOnce(measure.program, measure.fixture, folder, launch, program);
        }
      }
      std::cout << "| " << measure.name << " | " << measure.size << " | ";
      if (measure.idle) {
        std::cout << Seconds(program.idle_cpu) << " CPU, " << program.idle_wakeups << " wake-ups | "
                  << Seconds(base.idle_cpu) << " CPU, " << base.idle_wakeups << " wake-ups | | ";
      } else {
        const double mine = Median(program.values);
        const double least = Median(base.values);
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.1f", least > 0 ? mine / least : 0.0);
        std::cout << Seconds(mine) << " | " << Seconds(least) << " | " << ratio << " | ";
      }
      std::cout << Megabytes(program.peak_kb) << " | " << Megabytes(base.peak_kb) << " |\n"
                << std::flush;
    }
    fs::remove_all(folder);
  } catch (const std::exception& error) {
    std::cerr << "kwazzle_bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
