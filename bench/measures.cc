#include "bench/measures.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "bench/board_fixtures.h"
#include "bench/child_process.h"

namespace kwazzle::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMenu = " Number or Command? ";
constexpr const char* kTurn = " seconds to guess a letter: ";
constexpr const char* kMore = "More? (Y/N/NS)";
constexpr const char* kPressEnter = "Press (Enter) to continue:";
constexpr const char* kListName = "LIST.TXT";

Step Type(std::string keys) { return {Step::kType, std::move(keys)}; }
Step WaitFor(std::string text) { return {Step::kWaitFor, std::move(text)}; }
Step Clock(Step::Kind kind) { return {kind, ""}; }

std::string Count(std::size_t n) {
  if (n >= 1000000 && n % 1000000 == 0) return std::to_string(n / 1000000) + "M";
  if (n >= 1000 && n % 1000 == 0) return std::to_string(n / 1000) + "k";
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string PlayersFixture(std::size_t n) { return "players-" + std::to_string(n); }
std::string PuzzlesFixture(std::size_t n) { return "puzzles-" + std::to_string(n); }
std::string ListFixture(std::size_t n) { return "list-" + std::to_string(n); }
constexpr const char* kTurnsFixture = "turns";

// The door's visit around `middle`: the start key, the menu, `middle`, Q.
std::vector<Step> Visit(std::vector<Step> middle) {
  std::vector<Step> steps = {Type("x"), WaitFor(kMenu)};
  steps.insert(steps.end(), middle.begin(), middle.end());
  steps.push_back(Type("Q\r"));
  steps.push_back({Step::kEnd, ""});
  return steps;
}

// The keys of kzsysop's list and save: option 3, L, a key for every pause of the list (one
// per 24 players and one at its end), Q back to the main menu, option 5.
std::string ManagerAnswers(std::size_t players) {
  return "3\nL\n" + std::string(players / 24 + 1, ' ') + "Q\n5\n";
}

}  // namespace

RunResult RunScript(const Script& script, const std::string& folder, const std::string& launch) {
  RunResult result;
  const BenchClock::time_point started = BenchClock::now();
  BenchClock::time_point clock = started;
  Child child(launch, script.argv, folder);
  auto failed = [&](const std::string& why) {
    std::ifstream errors(folder + "/stderr.txt");
    std::stringstream text;
    text << errors.rdbuf();
    return std::runtime_error(fs::path(script.argv[0]).filename().string() + ": " + why +
                              (text.str().empty() ? "" : "\n" + text.str()));
  };
  try {
    for (const Step& step : script.steps) {
      switch (step.kind) {
        case Step::kType: child.Type(step.text); break;
        case Step::kWaitFor: child.WaitFor(step.text); break;
        case Step::kClockStart:
          if (&step != &script.steps.front()) clock = BenchClock::now();
          break;
        case Step::kClockStop:
          result.samples.push_back(
              std::chrono::duration<double>(BenchClock::now() - clock).count());
          break;
        case Step::kIdle: {
          // A moment first, for the program to settle into its wait after the last output.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          const std::uint64_t cpu = child.CpuNanoseconds();
          const std::uint64_t wakeups = child.WakeUps();
          std::this_thread::sleep_for(std::chrono::seconds(1));
          result.idle_cpu_seconds = static_cast<double>(child.CpuNanoseconds() - cpu) / 1e9;
          result.idle_wakeups = child.WakeUps() - wakeups;
          break;
        }
        case Step::kEnd: {
          const ChildEnd end = child.Finish();
          result.peak_kb = end.peak_kb;
          if (end.exit_code != 0) {
            throw std::runtime_error("exit code " + std::to_string(end.exit_code));
          }
          break;
        }
      }
    }
  } catch (const std::runtime_error& error) {
    throw failed(error.what());
  }
  return result;
}

void MakeFixtures(const Sizes& sizes, const std::string& fixtures) {
  auto board = [&](const std::string& name, const BoardShape& shape) {
    const std::string folder = fixtures + "/" + name;
    fs::create_directories(folder);
    WriteBoard(folder, shape);
    return folder;
  };
  for (std::size_t n : sizes.players) board(PlayersFixture(n), {.players = n});
  for (std::size_t n : sizes.puzzles) board(PuzzlesFixture(n), {.puzzles = n});
  board(kTurnsFixture, {.kind = PuzzleKind::kTurnPhrase});
  for (std::size_t n : sizes.list_lines) {
    const std::string folder = board(ListFixture(n), {.kind = PuzzleKind::kAllSolved});
    WritePhraseList(folder + "/" + kListName, n);
  }
}

std::vector<Measure> AllMeasures(const Sizes& sizes, const std::string& bin,
                                 const std::string& floor, const std::string& fixtures,
                                 const std::string& folder) {
  const std::vector<std::string> door = {bin + "/kwazzle", "KWAZZLE.CNF", folder};
  const std::vector<std::string> floor_door = {floor, "door", "KWAZZLE.CNF", folder};
  std::vector<Measure> measures;
  auto both = [&](std::string name, std::string size, std::string fixture,
                  std::vector<std::string> program, std::vector<std::string> floor_program,
                  std::vector<Step> steps) {
    measures.push_back({std::move(name),
                        std::move(size),
                        fixtures + "/" + fixture,
                        {std::move(program), steps},
                        {std::move(floor_program), steps}});
  };

  for (std::size_t n : sizes.players) {
    both("door start to menu", Count(n) + " players", PlayersFixture(n), door, floor_door,
         {Clock(Step::kClockStart),
          Type("x"),
          WaitFor(kMenu),
          Clock(Step::kClockStop),
          Type("Q\r"),
          {Step::kEnd, ""}});
  }
  {
    std::vector<Step> turns;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
    for (std::size_t p = 1; p <= sizes.turn_puzzles; ++p) {
      turns.push_back(Type(std::to_string(p) + "\r"));
      turns.push_back(WaitFor(kTurn));
      for (char key : letters) {
        turns.push_back(Clock(Step::kClockStart));
        turns.push_back(Type(std::string(1, key)));
        turns.push_back(WaitFor(kTurn));
        turns.push_back(Clock(Step::kClockStop));
      }
      turns.push_back(Type("9"));  // the last letter solves the puzzle
      turns.push_back(WaitFor(kMenu));
    }
    both("key to next prompt, pipe", "per key", kTurnsFixture, door, floor_door, Visit(turns));
  }
  for (std::size_t n : sizes.players) {
    both("scoreboard S, to the first page", Count(n) + " players", PlayersFixture(n), door,
         floor_door,
         Visit({Clock(Step::kClockStart), Type("S\r"), WaitFor(kMore), Clock(Step::kClockStop),
                Type("N\r"), WaitFor(kMenu)}));
  }
  for (std::size_t n : sizes.puzzles) {
    both("status chart C, whole", Count(n) + " puzzles", PuzzlesFixture(n), door, floor_door,
         Visit({Clock(Step::kClockStart), Type("C\r"), WaitFor(kMore), Type("NS\r"),
                WaitFor(kPressEnter), Clock(Step::kClockStop), Type("\r"), WaitFor(kMenu)}));
  }
  const std::vector<Step> whole_run = {
      Clock(Step::kClockStart), {Step::kEnd, ""}, Clock(Step::kClockStop)};
  for (std::size_t n : sizes.players) {
    both("kzblt", Count(n) + " players", PlayersFixture(n), {bin + "/kzblt", "BLT"},
         {floor, "kzblt", "BLT"}, whole_run);
  }
  for (std::size_t n : sizes.list_lines) {
    both("kzadd", Count(n) + "-line list", ListFixture(n),
         {bin + "/kzadd", kListName, "KWAZZLE.CNF"}, {floor, "kzadd", kListName, "KWAZZLE.CNF"},
         whole_run);
  }
  for (std::size_t n : sizes.players) {
    both("kzsysop list and save", Count(n) + " players", PlayersFixture(n), {bin + "/kzsysop"},
         {floor, "kzsysop"},
         {Clock(Step::kClockStart),
          Type(ManagerAnswers(n)),
          {Step::kEnd, ""},
          Clock(Step::kClockStop)});
  }
  both("idle at the menu, 1 s", Count(sizes.players.front()) + " players",
       PlayersFixture(sizes.players.front()), door, floor_door, Visit({{Step::kIdle, ""}}));
  measures.back().idle = true;
  return measures;
}

}  // namespace kwazzle::bench
